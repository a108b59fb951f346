#pragma once
// How the process's heap treats large buffers (decoded pictures, their pixel copies, canvases: a few
// megabytes each, made and freed on every scene change).
namespace eng {

// Buffers of 128 kB and more come straight from the system and go back to it when freed. Without this
// the C library raises its threshold to the largest buffer freed so far, later pictures are carved out
// of the ordinary heap, and what they leave between smaller live objects stays resident: the resident
// memory of a long session then keeps climbing while the heap in use stays flat. Call once at start-up;
// a C library without the setting ignores it.
void keepLargeBuffersOutOfHeap();

}  // namespace eng
