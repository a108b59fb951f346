/*
 * Collects capture callbacks and hands all those waiting the same image, read once from the bound
 * framebuffer.
 */
#include "engine/render/FrameCapture.h"

#include <vector>

#include "engine/render/Framebuffer.h"

namespace eng {

namespace {
std::vector<FrameCapture::Callback>& requests() {
    static std::vector<FrameCapture::Callback> r;
    return r;
}
}  // namespace

Image* FrameCapture::readFramebuffer(int x, int y, int width, int height) {
    return Framebuffer::readPixels(x, y, width, height, true);
}

void FrameCapture::captureNextFrame(Callback callback) {
    if (callback) requests().push_back(std::move(callback));
}

bool FrameCapture::hasRequests() { return !requests().empty(); }

void FrameCapture::serveRequests(int frameWidth, int frameHeight) {
    if (requests().empty()) return;
    std::vector<Callback> pending;
    // The queue is emptied before any callback runs, so a callback may call captureNextFrame: its
    // request waits for the next serving and leaves this loop undisturbed.
    pending.swap(requests());
    Image* image = readFramebuffer(0, 0, frameWidth, frameHeight);
    for (auto& callback : pending) callback(image);
}

}  // namespace eng
