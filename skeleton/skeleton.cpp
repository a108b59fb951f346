// Placeholder translation unit until the runtime lands.
