#include "engine/render/FrameCapture.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

namespace {
std::vector<FrameCapture::Callback>& requests() {
    static std::vector<FrameCapture::Callback> r;
    return r;
}
}  // namespace

Image* FrameCapture::readFramebuffer(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Renderer::getInstance()->flush();
    Image* image = Image::create();
    if (!image || !image->initWithSize(width, height)) return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    image->flipVertical();
    image->setPremultipliedAlpha(true);
    return image;
}

void FrameCapture::captureNextFrame(Callback callback) {
    if (callback) requests().push_back(std::move(callback));
}

bool FrameCapture::hasRequests() { return !requests().empty(); }

void FrameCapture::serveRequests(int frameWidth, int frameHeight) {
    if (requests().empty()) return;
    std::vector<Callback> pending;
    pending.swap(requests());
    Image* image = readFramebuffer(0, 0, frameWidth, frameHeight);
    for (auto& callback : pending) callback(image);
}

}  // namespace eng
