#include "engine/backend/Backend.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

std::unique_ptr<Backend> createHeadlessBackend(const BackendOptions& options);
std::unique_ptr<Backend> createWindowBackend(const BackendOptions& options);

namespace {
// Pictures come and go in buffers of hundreds of kilobytes to megabytes. glibc maps such a buffer on
// its own only until one is freed, then raises its threshold and carves them from the heap, where a
// freed one stays resident among live small blocks. A fixed threshold keeps every picture-sized
// buffer mapped alone, so its memory goes back to the system when the picture goes.
void keepLargeBuffersMappedAlone() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
}  // namespace

std::unique_ptr<Backend> Backend::create(const BackendOptions& options) {
    keepLargeBuffersMappedAlone();
    BackendOptions o = options;
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
        o.width = 960;
        o.height = 640;
    }
    std::unique_ptr<Backend> b = o.headless ? createHeadlessBackend(o) : createWindowBackend(o);
    if (!b) return nullptr;
    b->install();
    b->afterInstall();
    if (o.audio) b->startAudio();
    return b;
}

Backend::Backend(const BackendOptions& options) : m_options(options) {}
// Defined here because the header only forward-declares SdlRenderer, and destroying the unique_ptr
// needs the full type.
Backend::~Backend() = default;

void Backend::install() {
    Director* d = Director::getInstance();
    d->setFrameSize(static_cast<float>(m_options.width), static_cast<float>(m_options.height));
    d->setRenderer(m_renderer.get());
}

void Backend::uninstall() {
    Director* d = Director::getInstance();
    // Another backend may have installed its renderer since, so only our own is removed.
    if (d->getRenderer() == m_renderer.get()) d->setRenderer(nullptr);
    d->setEventPollHook(nullptr);
    if (m_audioStarted) {
        // Back to the recording device; the mixer device closes the audio device as it ends.
        AudioEngine::getInstance()->setDevice(nullptr);
        m_audioStarted = false;
    }
    if (m_renderer) m_renderer->releaseTextures();
}

bool Backend::startAudio() {
    auto device = SdlAudioDevice::open(m_options.headless);
    if (!device) return false;
    AudioEngine::getInstance()->setDevice(std::move(device));
    m_audioStarted = true;
    return true;
}

void Backend::drawFrame() {
    if (!m_renderer) return;
    Director* d = Director::getInstance();
    ViewInfo view;
    view.frameSize = d->getFrameSize();
    view.designSize = d->getDesignResolutionSize();
    view.scale = d->getViewScale();
    view.offset = d->getViewOffset();
    m_renderer->beginFrame(view, Color4F(0, 0, 0, 1));
    if (Scene* s = d->getRunningScene()) s->visit(*m_renderer, AffineTransform::identity());
    m_renderer->endFrame();
}

bool Backend::readFrame(RawImage& out) {
    if (!m_renderer) return false;
    if (m_renderer->readFrame(out)) return true;
    drawFrame();
    return m_renderer->readFrame(out);
}

bool Backend::saveScreenshot(const std::string& path) {
    if (!m_renderer) return false;
    RawImage probe;
    if (!m_renderer->readFrame(probe)) drawFrame();
    return m_renderer->saveScreenshot(path);
}

}  // namespace engine
