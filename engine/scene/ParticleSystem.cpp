/*
 * Builds particle emitters from a property-list description or a bare particle count, then
 * simulates and draws them. A description is read and checked as a whole before it reaches the
 * members, and its texture is loaded last, from a file or from an embedded picture. Both ways in
 * pass through initWithTotalParticles, which reserves the particle storage and schedules the frame
 * update. From then on update emits through addParticle, ages the live particles through advance
 * and drops the dead ones, while draw turns what is left in m_particles into one batch of quads.
 * Each particle carries the origin and axes it was born with, in the space chosen by
 * particleSpaceTransform, and draw has to use that same space to place it.
 */
#include "engine/scene/ParticleSystem.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "engine/base/Base64.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

const char* const kTag = "ParticleSystem";
// An embedded picture inflates to an encoded PNG or JPEG; anything bigger is not a particle texture.
constexpr size_t kMaxInflatedBytes = 16u << 20;
// Compared with the size in the picture's header, before the pixels are decoded.
constexpr int kMaxTextureEdge = 4096;

// Maps a random 0 to 1 onto −1 to 1, so base + variance * minus1To1() spreads a value evenly on
// both sides of its base: 0 gives −1, 0.5 gives 0 and 1 gives 1.
float minus1To1() { return Random::random01() * 2.0f - 1.0f; }

float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

// Clamping comes first so the cast cannot wrap. Halves round up: 0.5 becomes 127.5 and is stored
// as 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Reads the keys of a description, collecting the first error. Numbers may be written as <real>,
// <integer>, <string> or <true/>/<false/>; text that is not wholly a finite number is an error, so a
// damaged file is refused instead of being read as zeros.
class DescriptionReader {
public:
    explicit DescriptionReader(const ValueMap& map) : m_map(map) {}

    bool has(const char* key) const { return m_map.find(key) != nullptr; }

    // An absent key quietly gives the fallback; a malformed one gives it too but records an error.
    // Reading can therefore go on to the end, and the caller must look at error() before using any
    // result.
    float number(const char* key, float fallback) {
        const Value* value = m_map.find(key);
        if (!value) return fallback;
        float out = 0;
        if (!parse(*value, &out)) {
            fail(std::string(key) + " is not a finite number");
            return fallback;
        }
        return out;
    }

    std::string text(const char* key) {
        const Value* value = m_map.find(key);
        if (!value) return std::string();
        if (!value->isScalar()) {
            fail(std::string(key) + " is not text");
            return std::string();
        }
        return value->asString();
    }

    // Builds the four channel keys from the prefix, so "startColor" reads startColorRed,
    // startColorGreen, startColorBlue and startColorAlpha. Each channel falls back on its own, and
    // the braces fix the order of reading, so red is the first to report an error.
    Color4F color(const char* prefix, Color4F fallback) {
        const std::string p(prefix);
        return {number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a)};
    }

    // Keeps the first message only, so later errors do not hide the one that came first.
    void fail(const std::string& message) {
        if (m_error.empty()) m_error = message;
    }
    const std::string& error() const { return m_error; }

private:
    // Integers and reals take the same route through text as strings do, so one set of checks
    // covers all three.
    static bool parse(const Value& value, float* out) {
        switch (value.getType()) {
        case Value::Type::Boolean:
            *out = value.asBool() ? 1.0f : 0.0f;
            return true;
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::String: {
            // The copy has to outlive begin and end, which point into it.
            const std::string text = value.asString();
            const char* begin = text.c_str();
            char* end = nullptr;
            const double parsed = std::strtod(begin, &end);
            // Nothing was converted, as with an empty or blank string.
            if (end == begin) return false;
            while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
            // Trailing blanks were skipped above, so "12 " passes, while "12 px" stops at the p
            // and is refused.
            if (*end != '\0') return false;
            const float f = static_cast<float>(parsed);
            // strtod accepts "inf" and "nan", which the first test refuses. The second catches
            // values that only a double can hold, such as 1e300.
            if (!std::isfinite(parsed) || !std::isfinite(f)) return false;
            *out = f;
            return true;
        }
        default:
            return false;
        }
    }

    // A reference, not a copy: the map has to outlive the reader.
    const ValueMap& m_map;
    std::string m_error;
};

// Fractions are refused first because the factor is later cast to an integer, where 1.5 would pass
// as 1. As an example, 770 is 0x0302 and falls in the first range.
bool isBlendFactor(float value) {
    if (value != std::floor(value)) return false;
    const long factor = static_cast<long>(value);
    // ZERO, ONE, SRC_COLOR … SRC_ALPHA_SATURATE, CONSTANT_COLOR … ONE_MINUS_CONSTANT_ALPHA.
    return factor == 0 || factor == 1 || (factor >= 0x0300 && factor <= 0x0308) ||
           (factor >= 0x8001 && factor <= 0x8004);
}

// Inflates the whole input in 16 KiB steps. Gives nothing unless the stream reaches its proper end
// within kMaxInflatedBytes, so a partial picture is never returned.
std::optional<std::vector<uint8_t>> inflateAuto(const std::vector<uint8_t>& input) {
    z_stream stream{};
    // 15 + 32: either a zlib or a gzip header, detected from the stream itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        // Only the part of the chunk that inflate filled is copied; avail_out is what it left
        // unused.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // A small stream can inflate to an enormous size, so the total is tested after every chunk
        // and overshoots the limit by one chunk at most.
        if (out.size() > kMaxInflatedBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        // No progress with input left means the stream is cut short.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            // A completely filled chunk with no input left is not an error yet, since zlib may
            // still hold output; the loop then calls inflate once more.
            status = Z_BUF_ERROR;
            break;
        }
    }
    // The loop is left by break rather than return so that the zlib state is released here on
    // failure as well.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// Looks at the leading signature bytes only, to decide whether inflating can be skipped. Whether
// the data really is a picture is settled later by its header.
bool looksLikePicture(const std::vector<uint8_t>& bytes) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(png, png + 4, bytes.begin())) return true;
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;  // JPEG
}

// Keeps the slash so that a file name can be appended directly: "particles/fire.plist" gives
// "particles/", and a bare "fire.plist" gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    if (!system->initWithFile(plistFile)) {
        // Not yet autoreleased at this point, so a failed system is deleted directly.
        delete system;
        return nullptr;
    }
    // The caller gets an autoreleased object and has to retain it or add it to a parent to keep
    // it.
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& description, const std::string& folder) {
    auto* system = new ParticleSystem();
    if (!system->initWithDictionary(description, folder)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned count) {
    auto* system = new ParticleSystem();
    if (!system->initWithTotalParticles(count)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// The common base of every way of making a system. It refuses a count of 0 or above kMaxParticles
// and starts with emission on, but leaves the emission rate alone; while that is 0, update emits
// nothing.
bool ParticleSystem::initWithTotalParticles(unsigned count) {
    if (!Node::init()) return false;
    if (count == 0 || count > kMaxParticles) {
        log(kTag, "%u particles: the count must be 1 to %u", count, kMaxParticles);
        return false;
    }
    m_totalParticles = count;
    m_particles.clear();
    // Reserving the full count up front means that births up to the limit do not reallocate.
    m_particles.reserve(count);
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    ensureUpdateScheduled();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string error;
    const std::optional<Value> root = PropertyList::readFile(plistFile, &error);
    if (!root) {
        log(kTag, "%s", error.c_str());
        return false;
    }
    if (!root->isDictionary()) {
        log(kTag, "%s: the description is not a dictionary", plistFile.c_str());
        return false;
    }
    // The file path is also passed as the source, which is only used to label log lines.
    return readDescription(root->asValueMap(), folderOf(plistFile), plistFile);
}

bool ParticleSystem::initWithDictionary(const ValueMap& description, const std::string& folder) {
    return readDescription(description, folder, "particle description");
}

// Reads everything into locals and assigns members only after the error check, so a malformed
// value leaves the system untouched. An embedded picture that cannot be decoded is found later, in
// loadTexture, when the members are already set; the result is still false.
bool ParticleSystem::readDescription(const ValueMap& description, const std::string& folder,
                                     const std::string& source) {
    DescriptionReader in(description);
    if (!in.has("maxParticles")) in.fail("maxParticles is missing");
    // The fallback 0 is not a usable count. When the key is missing, the error recorded above is
    // already enough to refuse the description.
    const float maxParticles = in.number("maxParticles", 0);
    if (!in.has("particleLifespan")) in.fail("particleLifespan is missing");
    const float life = in.number("particleLifespan", 0);
    if (in.error().empty()) {
        if (!(maxParticles >= 1 && maxParticles <= static_cast<float>(kMaxParticles)))
            in.fail("maxParticles must be 1 to " + std::to_string(kMaxParticles));
        else if (!(life > 0))
            in.fail("particleLifespan must be above 0");
    }

    const float emitterType = in.number("emitterType", 0);
    // Exact comparison also refuses fractions such as 0.5, so the choice of mode further down has
    // only two cases.
    if (emitterType != 0 && emitterType != 1) in.fail("emitterType must be 0 (gravity) or 1 (radius)");
    const float positionType = in.number("positionType", 0);
    if (positionType != 0 && positionType != 1 && positionType != 2)
        in.fail("positionType must be 0 (free), 1 (relative) or 2 (grouped)");
    const float blendSource = in.number("blendFuncSource", static_cast<float>(blend::kOne));
    const float blendDestination = in.number("blendFuncDestination", static_cast<float>(blend::kOneMinusSrcAlpha));
    if (!isBlendFactor(blendSource) || !isBlendFactor(blendDestination)) in.fail("unknown blend factor");

    // Any negative duration means no end, because update compares it only when it is 0 or more.
    const float duration = in.number("duration", kDurationInfinity);
    const float lifeVar = in.number("particleLifespanVariance", 0);
    const float angle = in.number("angle", 0);
    const float angleVar = in.number("angleVariance", 0);
    const Point emitterPosition(in.number("sourcePositionx", 0), in.number("sourcePositiony", 0));
    const Point posVar(in.number("sourcePositionVariancex", 0), in.number("sourcePositionVariancey", 0));
    const Color4F startColor = in.color("startColor", Color4F(1, 1, 1, 1));
    const Color4F startColorVar = in.color("startColorVariance", Color4F(0, 0, 0, 0));
    const Color4F endColor = in.color("finishColor", Color4F(1, 1, 1, 0));
    const Color4F endColorVar = in.color("finishColorVariance", Color4F(0, 0, 0, 0));
    const float startSize = in.number("startParticleSize", 0);
    const float startSizeVar = in.number("startParticleSizeVariance", 0);
    // Without this key the particles keep their start size, rather than shrinking to 0.
    const float endSize = in.number("finishParticleSize", kStartSizeEqualToEndSize);
    const float endSizeVar = in.number("finishParticleSizeVariance", 0);
    const float startSpin = in.number("rotationStart", 0);
    const float startSpinVar = in.number("rotationStartVariance", 0);
    const float endSpin = in.number("rotationEnd", 0);
    const float endSpinVar = in.number("rotationEndVariance", 0);
    const Point gravity(in.number("gravityx", 0), in.number("gravityy", 0));
    const float speed = in.number("speed", 0);
    const float speedVar = in.number("speedVariance", 0);
    const float radialAccel = in.number("radialAcceleration", 0);
    const float radialAccelVar = in.number("radialAccelVariance", 0);
    const float tangentialAccel = in.number("tangentialAcceleration", 0);
    const float tangentialAccelVar = in.number("tangentialAccelVariance", 0);
    const bool rotationIsDir = in.number("rotationIsDir", 0) != 0;
    // In a description the outer radius is the start and the inner one the end, so particles
    // spiral inwards when maxRadius is the larger.
    const float startRadius = in.number("maxRadius", 0);
    const float startRadiusVar = in.number("maxRadiusVariance", 0);
    const float endRadius = in.number("minRadius", 0);
    const float endRadiusVar = in.number("minRadiusVariance", 0);
    const float rotatePerSecond = in.number("rotatePerSecond", 0);
    const float rotatePerSecondVar = in.number("rotatePerSecondVariance", 0);
    (void)in.text("textureFileName");
    (void)in.text("textureImageData");

    // One check covers all the reads and range tests above.
    if (!in.error().empty()) {
        log(kTag, "%s: %s", source.c_str(), in.error().c_str());
        return false;
    }
    // Runs Node::init, so it comes before setPosition and the other settings. The cast drops a
    // fraction, 100.7 becoming 100; the range was checked above.
    if (!initWithTotalParticles(static_cast<unsigned>(maxParticles))) return false;

    // Births balance deaths at about the full count: 100 particles living 2 seconds give 50 a
    // second, and 50 a second for 2 seconds is 100 alive. life is above 0 here, so the division is
    // valid.
    m_emissionRate = static_cast<float>(m_totalParticles) / life;
    m_duration = duration;
    m_emitterMode = emitterType == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    // Only 0, 1 and 2 passed the check above, and these are the enum's values.
    m_positionType = static_cast<PositionType>(static_cast<int>(positionType));
    m_blendFunc = BlendFunc{static_cast<uint32_t>(blendSource), static_cast<uint32_t>(blendDestination)};
    m_life = life;
    m_lifeVar = lifeVar;
    m_angle = angle;
    m_angleVar = angleVar;
    // The designer's emitter position places the node; the game usually moves it afterwards.
    setPosition(emitterPosition);
    // The position has gone to the node; keeping it as a birth offset too would count it twice.
    m_sourcePosition = Point();
    m_posVar = posVar;
    m_startColor = startColor;
    m_startColorVar = startColorVar;
    m_endColor = endColor;
    m_endColorVar = endColorVar;
    m_startSize = startSize;
    m_startSizeVar = startSizeVar;
    m_endSize = endSize;
    m_endSizeVar = endSizeVar;
    m_startSpin = startSpin;
    m_startSpinVar = startSpinVar;
    m_endSpin = endSpin;
    m_endSpinVar = endSpinVar;
    m_gravity = gravity;
    m_speed = speed;
    m_speedVar = speedVar;
    m_radialAccel = radialAccel;
    m_radialAccelVar = radialAccelVar;
    m_tangentialAccel = tangentialAccel;
    m_tangentialAccelVar = tangentialAccelVar;
    m_rotationIsDir = rotationIsDir;
    m_startRadius = startRadius;
    m_startRadiusVar = startRadiusVar;
    m_endRadius = endRadius;
    m_endRadiusVar = endRadiusVar;
    m_rotatePerSecond = rotatePerSecond;
    m_rotatePerSecondVar = rotatePerSecondVar;
    return loadTexture(description, folder, source);
}

// Tries the named file in the folder, then the name by itself, then the embedded data. A missing
// texture is no failure; false is returned only when embedded data is needed and cannot be
// decoded.
bool ParticleSystem::loadTexture(const ValueMap& description, const std::string& folder,
                                 const std::string& source) {
    // readDescription has already refused a description where either value is not text.
    const std::string name = description.at("textureFileName").asString();
    const std::string data = description.at("textureImageData").asString();
    if (name.empty() && data.empty()) return true;  // plain squares

    // A named picture next to the description wins; the embedded copy stands in when it is absent.
    if (!name.empty()) {
        FileUtils& files = FileUtils::instance();
        std::string path;
        if (!folder.empty() && files.isFileExist(folder + name))
            path = folder + name;
        else if (files.isFileExist(name))
            path = name;
        if (!path.empty()) {
            // A file that exists but cannot be loaded falls through to the embedded copy, just
            // like a missing one.
            if (Texture2D* texture = TextureCache::getInstance()->addImage(path)) {
                setTexture(texture);
                return true;
            }
        }
    }
    if (data.empty()) {
        // The effect still runs; it draws untextured squares until a texture is set.
        log(kTag, "%s: texture %s not found", source.c_str(), name.c_str());
        return true;
    }
    Image* image = imageFromEmbeddedData(data);
    if (!image) {
        log(kTag, "%s: the embedded texture cannot be decoded", source.c_str());
        return false;
    }
    // One texture per distinct picture, however many descriptions embed it.
    const std::string key = "particle-embedded:" + std::to_string(std::hash<std::string>{}(data));
    // The key is a hash of the base64 text, so descriptions with identical embedded text share a
    // key. A failed upload is only logged, and the system runs on without a texture.
    if (Texture2D* texture = TextureCache::getInstance()->addUIImage(image, key))
        setTexture(texture);
    else
        log(kTag, "%s: the embedded texture could not be uploaded", source.c_str());
    return true;
}

// Decodes in stages: base64 to bytes, bytes to an encoded picture (inflated unless they already
// start like one), then the header check, then the full decode. Every failing stage logs its own
// line and returns null.
Image* ParticleSystem::imageFromEmbeddedData(std::string_view base64) {
    const std::optional<std::vector<uint8_t>> raw = Base64::decode(base64);
    if (!raw || raw->empty()) {
        log(kTag, "embedded texture: bad base64");
        return nullptr;
    }
    std::optional<std::vector<uint8_t>> picture;
    if (looksLikePicture(*raw))
        picture = *raw;
    else
        picture = inflateAuto(*raw);
    // The upper limit is there because stb_image takes the length as an int.
    if (!picture || picture->empty() || picture->size() > static_cast<size_t>(INT32_MAX)) {
        log(kTag, "embedded texture: not a gzip or zlib stream");
        return nullptr;
    }
    // Refuse absurd sizes before the decoder allocates for them.
    int width = 0, height = 0, channels = 0;
    // Reads only the header, which gives the dimensions without decoding any pixels.
    if (!stbi_info_from_memory(picture->data(), static_cast<int>(picture->size()), &width, &height, &channels)) {
        log(kTag, "embedded texture: not a picture");
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxTextureEdge || height > kMaxTextureEdge) {
        log(kTag, "embedded texture: %d x %d is too large", width, height);
        return nullptr;
    }
    Image* image = Image::create();
    if (!image || !image->initWithImageData(picture->data(), picture->size())) {
        log(kTag, "embedded texture: not a picture");
        return nullptr;
    }
    return image;
}

// --- emission ----------------------------------------------------------------------------------

void ParticleSystem::ensureUpdateScheduled() {
    // Checked first so that calling this again, as resetSystem does, does not schedule a second
    // update.
    if (!m_scheduler->isUpdateScheduled(this)) scheduleUpdateWithPriority(1);
}

// Restarts from nothing: live particles vanish at once and the duration counts from 0 again.
// Scheduling is repeated because the update may have been stopped since, for instance by the
// automatic removal in update.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
    ensureUpdateScheduled();
}

// Live particles stay and go on ageing in update. Dropping the counter keeps a leftover fraction
// from counting towards a later start.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_emitCounter = 0;
}

// The emission rate is not recalculated. With 50 births a second and a life of 2 seconds, raising
// the total from 100 to 200 still leaves about 100 alive until the rate is raised too.
bool ParticleSystem::setTotalParticles(unsigned count) {
    if (count == 0 || count > kMaxParticles) {
        log(kTag, "%u particles: the count must be 1 to %u", count, kMaxParticles);
        return false;
    }
    m_totalParticles = count;
    // Drops from the end of the list, which is not the youngest or oldest in particular, as
    // removal in update shuffles the order.
    if (m_particles.size() > count) m_particles.resize(count);
    m_particles.reserve(count);
    return true;
}

// NaN, infinite and negative rates become 0, which update takes as no emission.
void ParticleSystem::setEmissionRate(float perSecond) {
    m_emissionRate = std::isfinite(perSecond) && perSecond > 0 ? perSecond : 0.0f;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    m_texture = texture;
}

// Used at birth to fix a particle's origin and axes, and inverted in draw to take the node's share
// out again; the two have to agree. Grouped needs neither, as the particles move with the node.
AffineTransform ParticleSystem::particleSpaceTransform() const {
    switch (m_positionType) {
    case PositionType::Free:
        return nodeToWorldTransform();
    case PositionType::Relative:
        return nodeToParentTransform();
    case PositionType::Grouped:
        break;
    }
    return AffineTransform::identity();
}

std::vector<Point> ParticleSystem::getParticlePositions() const {
    AffineTransform toWorld;  // Free: the space is the world
    if (m_positionType == PositionType::Grouped)
        toWorld = nodeToWorldTransform();
    else if (m_positionType == PositionType::Relative && m_parent)
        toWorld = m_parent->nodeToWorldTransform();
    std::vector<Point> positions;
    positions.reserve(m_particles.size());
    for (const Particle& p : m_particles) {
        // Takes pos along the birth axes, then adds the origin. For an emitter turned 90 degrees
        // counter-clockwise the axes are A 0, B 1, C −1, D 0, so pos (10, 0) lands 10 above the
        // origin.
        const Point inSpace(p.origin.x + p.axisA * p.pos.x + p.axisC * p.pos.y,
                            p.origin.y + p.axisB * p.pos.x + p.axisD * p.pos.y);
        positions.push_back(toWorld.apply(inSpace));
    }
    return positions;
}

// Draws each property as base plus or minus its variance and turns start and end values into rates
// per second, so advance only has to add rate * dt. toSpace is the node's transform at this moment
// and is stored in the particle.
void ParticleSystem::addParticle(const AffineTransform& toSpace) {
    const float life = m_life + m_lifeVar * minus1To1();
    // Happens when the variance exceeds the life itself. The birth still counts against the
    // emission counter in update.
    if (!(life > 0)) return;  // born dead

    Particle p;
    p.timeToLive = life;
    const Point birth(m_anchorInPoints.x + m_sourcePosition.x, m_anchorInPoints.y + m_sourcePosition.y);
    p.origin = toSpace.apply(birth);
    p.axisA = toSpace.a;
    p.axisB = toSpace.b;
    p.axisC = toSpace.c;
    p.axisD = toSpace.d;
    p.pos = Point(m_posVar.x * minus1To1(), m_posVar.y * minus1To1());

    // Both ends are clamped before the rates are worked out, so the fade runs between colours that
    // can be shown. Alpha from 1 to 0 over 2 seconds gives −0.5 a second.
    const Color4F start(clamp01(m_startColor.r + m_startColorVar.r * minus1To1()),
                        clamp01(m_startColor.g + m_startColorVar.g * minus1To1()),
                        clamp01(m_startColor.b + m_startColorVar.b * minus1To1()),
                        clamp01(m_startColor.a + m_startColorVar.a * minus1To1()));
    const Color4F end(clamp01(m_endColor.r + m_endColorVar.r * minus1To1()),
                      clamp01(m_endColor.g + m_endColorVar.g * minus1To1()),
                      clamp01(m_endColor.b + m_endColorVar.b * minus1To1()),
                      clamp01(m_endColor.a + m_endColorVar.a * minus1To1()));
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);

    p.size = std::max(0.0f, m_startSize + m_startSizeVar * minus1To1());
    // With the marker value deltaSize stays 0 and the start size, variance included, lasts for
    // life.
    if (m_endSize != kStartSizeEqualToEndSize) {
        const float endSize = std::max(0.0f, m_endSize + m_endSizeVar * minus1To1());
        p.deltaSize = (endSize - p.size) / life;
    }

    const float startSpin = m_startSpin + m_startSpinVar * minus1To1();
    const float endSpin = m_endSpin + m_endSpinVar * minus1To1();
    p.rotation = startSpin;
    // The difference is used as it stands, without taking a shorter way round: 0 to 720 over 2
    // seconds is 360 degrees a second, two full turns.
    p.deltaRotation = (endSpin - startSpin) / life;

    const float angle = degreesToRadians(m_angle + m_angleVar * minus1To1());
    if (m_emitterMode == EmitterMode::Gravity) {
        const float speed = m_speed + m_speedVar * minus1To1();
        // An angle of 90 and a speed of 100 give a direction of about (0, 100), straight up in the
        // emitter's axes.
        p.dir = Point(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = m_radialAccel + m_radialAccelVar * minus1To1();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * minus1To1();
        // atan2 measures counter-clockwise while rotation is clockwise, hence the minus:
        // travelling straight up gives −90.
        if (m_rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        const float startRadius = m_startRadius + m_startRadiusVar * minus1To1();
        const float endRadius = m_endRadius == kStartRadiusEqualToEndRadius
                                    ? startRadius
                                    : m_endRadius + m_endRadiusVar * minus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Holds radians a second despite its name, because advance adds it to angle, which is in
        // radians.
        p.degreesPerSecond = degreesToRadians(m_rotatePerSecond + m_rotatePerSecondVar * minus1To1());
        // The circle's centre carries the spread, so the particle keeps it as it turns.
        p.origin = toSpace.apply(Point(birth.x + p.pos.x, birth.y + p.pos.y));
        // Replaces the random offset set earlier, which has just been moved into the origin.
        p.pos = Point(std::cos(angle) * startRadius, std::sin(angle) * startRadius);
    }
    m_particles.push_back(p);
}

// Moves one live particle forward by dt, working in its birth axes; origin and axes are never
// touched here. timeToLive is left to update.
void ParticleSystem::advance(Particle& p, float dt) const {
    if (m_emitterMode == EmitterMode::Gravity) {
        // Radial pushes away from the birth point, tangential turns a quarter left of it.
        Point radial;
        const float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
        // A particle exactly on its birth point has no outward direction. Radial then stays (0,
        // 0), which avoids dividing by 0, and gravity and its own speed carry it away.
        if (length > 0) radial = Point(p.pos.x / length, p.pos.y / length);
        const Point tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        const Point accel(radial.x * p.radialAccel + tangential.x + m_gravity.x,
                          radial.y * p.radialAccel + tangential.y + m_gravity.y);
        // The velocity is updated first and the position uses the new value. From rest, an
        // acceleration of 100 and a dt of 0.1 give a speed of 10 and a step of 1 in the same
        // frame.
        p.dir = Point(p.dir.x + accel.x * dt, p.dir.y + accel.y * dt);
        p.pos = Point(p.pos.x + p.dir.x * dt, p.pos.y + p.dir.y * dt);
        if (m_rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Point(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
    }
    p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                      p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    // In gravity mode with rotationIsDir the rotation was just set from the direction, and adding
    // spin would turn it off course. Radius mode spins whatever that flag says.
    if (!m_rotationIsDir || m_emitterMode == EmitterMode::Radius) p.rotation += p.deltaRotation * dt;
}

// The order matters: emit, check the duration, age everything, then see whether the node can go.
// Particles born in this call are aged by the full dt as well.
void ParticleSystem::update(float dt) {
    // Refuses 0, negative, NaN and infinite steps, which would otherwise spoil the counters and
    // positions for good.
    if (!(dt > 0) || !std::isfinite(dt)) return;

    if (m_active && m_emissionRate > 0) {
        const float interval = 1.0f / m_emissionRate;
        // Time passed while the system is full earns no births.
        if (!isFull()) m_emitCounter += dt;
        // Never more than the room left: a huge rate fills the system, it does not loop for ever.
        const size_t room = m_totalParticles - std::min<size_t>(m_particles.size(), m_totalParticles);
        size_t due = room;
        if (interval > 0) {
            // The ratio is compared with room before the cast, since a huge float does not fit an
            // integer. At 50 a second the interval is 0.02, so a counter of 0.05 gives 2.5 and two
            // births are due.
            const float ratio = m_emitCounter / interval;
            if (ratio < static_cast<float>(room)) due = static_cast<size_t>(std::max(0.0f, ratio));
        }
        if (due > 0) {
            // Worked out once for the batch, as the node does not move in between.
            const AffineTransform toSpace = particleSpaceTransform();
            for (size_t i = 0; i < due; ++i) addParticle(toSpace);
            // The unused fraction carries over to the next frame, 0.01 in the example above, so
            // the rate holds at any frame rate.
            m_emitCounter -= static_cast<float>(due) * interval;
        }
        // A full system does not save up a burst for when room appears.
        if (isFull() || m_emitCounter < 0) m_emitCounter = std::clamp(m_emitCounter, 0.0f, interval);
    }
    if (m_active) {
        m_elapsed += dt;
        // Checked after emission, so a duration of 0 still emits during its first update.
        if (m_duration >= 0 && m_elapsed >= m_duration) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // Order does not matter for additive or per-particle alpha effects; removal stays O(1).
            p = m_particles.back();
            // The index stays put, because the particle moved into this slot has not had its own
            // step yet. If the dead one was last, it was copied onto itself and the loop simply
            // ends.
            m_particles.pop_back();
        }
    }

    // Has to stay last: removal may release the final reference to this node, so no member may be
    // touched afterwards.
    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && m_parent) {
        unscheduleUpdate();
        removeFromParent(true);
    }
}

// --- drawing -----------------------------------------------------------------------------------

void ParticleSystem::draw() {
    if (m_particles.empty()) return;
    // For Free the inverse cancels the node's whole world transform and leaves the view; for
    // Relative it cancels only the node's own step and leaves the parent's.
    const AffineTransform modelView = Renderer::currentModelView();
    // Particles are stored in their own space; undo the node's share of the model-view for it.
    const AffineTransform toWorld =
        m_positionType == PositionType::Grouped ? modelView : modelView.concat(particleSpaceTransform().inverse());

    const bool textured = m_texture && m_texture->getName() != 0;
    // A premultiplied texture drawn with SRC_ALPHA would darken soft edges twice; draw it with ONE and
    // premultiplied vertex colours instead, which gives the colour the description asked for.
    BlendFunc blend = m_blendFunc;
    // Plain squares count as premultiplied, as their colours can be multiplied by alpha here with
    // the same result.
    const bool premultipliedSource = !textured || m_texture->hasPremultipliedAlpha();
    // With a colour of 1 at alpha 0.5 a premultiplied texel already holds 0.5; SRC_ALPHA would
    // halve it again to 0.25, while ONE keeps 0.5.
    if (premultipliedSource && blend.src == blend::kSrcAlpha) blend.src = blend::kOne;
    // Other source factors, and textures with straight alpha, keep the vertex colours as they are.
    const bool premultiplyColors = premultipliedSource && blend.src == blend::kOne;

    // Sized for the worst case; count tracks the quads actually filled, and only those are drawn.
    // Being a member, the buffer keeps its memory between frames.
    m_quads.resize(m_particles.size());
    size_t count = 0;
    for (const Particle& p : m_particles) {
        const float half = p.size * 0.5f;
        // Skips particles that have shrunk to nothing, and the negated test skips a NaN size too.
        if (!(half > 0)) continue;
        // The particle's quad: spin (clockwise), then the birth axes, then into the world.
        const AffineTransform local{p.axisA, p.axisB, p.axisC, p.axisD, p.origin.x, p.origin.y};
        const AffineTransform spin = AffineTransform::translation(p.pos.x, p.pos.y)
                                         .concat(AffineTransform::rotation(p.rotation));
        const AffineTransform m = toWorld.concat(local).concat(spin);

        // Adding up the rates step by step can drift slightly past 0 or 1, so the channels are
        // clamped before alpha multiplies them.
        Color4F c(clamp01(p.color.r), clamp01(p.color.g), clamp01(p.color.b), clamp01(p.color.a));
        if (premultiplyColors) c = Color4F(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        const Color4B color{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};

        V3F_C4B_T2F_Quad& q = m_quads[count++];
        // The corners lie evenly around (0, 0), so the quad spins about its centre and that centre
        // lands on the particle's position.
        const Point bl = m.apply(Point(-half, -half));
        const Point br = m.apply(Point(half, -half));
        const Point tl = m.apply(Point(-half, half));
        const Point tr = m.apply(Point(half, half));
        // The v coordinate runs from 1 at the bottom edge to 0 at the top.
        q.bl = {{bl.x, bl.y, 0}, color, {0, 1}};
        q.br = {{br.x, br.y, 0}, color, {1, 1}};
        q.tl = {{tl.x, tl.y, 0}, color, {0, 0}};
        q.tr = {{tr.x, tr.y, 0}, color, {1, 0}};
    }
    // Reached with no quads when every live particle has size 0.
    if (count == 0) return;
    GLProgram* program = GLProgramCache::getInstance()->programForKey(
        textured ? GLProgramCache::kPositionTextureColor : GLProgramCache::kPositionColor);
    Renderer::getInstance()->drawQuads(m_quads.data(), count, textured ? m_texture->getName() : 0, program, blend);
}

}  // namespace eng
