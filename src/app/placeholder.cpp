// Placeholder translation unit until the game library has its first class.
