#pragma once
// Which thread is the game thread: the one that attached the GL view to the director (the scene graph,
// GL and the scheduler live there). Worker threads ask before they do anything only the game thread
// may do, such as dropping what could be the last reference to a texture.
namespace eng {

// Records the calling thread as the game thread (the director does it when a view is attached).
void markGameThread();
// True on the game thread, and on every thread while none has been marked (tools and plain tests
// that never attach a view).
bool isGameThread();

}  // namespace eng
