/*
 * Turns sprite-sheet dictionaries into named frames and answers lookups by name or alias. Loading
 * runs in stages: the path is resolved, the document read, parseSheet turns it into plain
 * FrameInfo records, the picture is found, and addSheet checks every rectangle before it stores a
 * frame. The frame and alias maps are written only in that last stage, which is what lets a bad
 * sheet leave them untouched. Full paths of loaded sheets are remembered so that a repeated
 * request returns early, and some of the removal methods clear that memory so that a sheet can be
 * read again.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

SpriteFrameCache* s_instance = nullptr;

// A whole decimal number, nothing before or after it but blanks.
bool parseFloat(const std::string& text, float& out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    // Without this test a blank text would pass as 0: strtof would consume nothing and stop at the
    // terminator, just as it does after a complete number.
    if (*begin == '\0') return false;
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    while (*end == ' ' || *end == '\t') ++end;
    // Leftover characters refuse texts such as "12px"; the finite test refuses "inf", "nan" and
    // values too large for a float.
    if (*end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// "{{x,y},{w,h}}", "{x,y}", "{w,h}": exactly `count` numbers between braces and commas.
bool parseNumberList(const std::string& text, size_t count, float* out) {
    // Braces are dropped wherever they stand, so "{{2,4},{30,40}}" becomes "2,4,30,40" and only
    // the commas separate the numbers.
    std::string cleaned;
    for (char c : text) {
        if (c != '{' && c != '}') cleaned += c;
    }
    size_t found = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = cleaned.find(',', start);
        const std::string part =
            cleaned.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The count is tested before parsing, so a surplus number fails instead of being written
        // past the end of out. An empty part, as in "1,,2", fails in parseFloat.
        if (found == count || !parseFloat(part, out[found])) return false;
        ++found;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return found == count;
}

bool scalarNumber(const Value* value, float& out) {
    // Booleans are refused outright; other scalars go through their text, so they all meet the
    // same strict number check.
    if (!value || !value->isScalar() || value->getType() == Value::Type::Boolean) return false;
    return parseFloat(value->asString(), out);
}

bool textOf(const Value* value, std::string& out) {
    if (!value || value->getType() != Value::Type::String) return false;
    out = value->asString();
    return true;
}

bool rectOf(const Value* value, Rect& out) {
    std::string text;
    float n[4];
    if (!textOf(value, text) || !parseNumberList(text, 4, n)) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool pointOf(const Value* value, Point& out) {
    std::string text;
    float n[2];
    if (!textOf(value, text) || !parseNumberList(text, 2, n)) return false;
    out = Point(n[0], n[1]);
    return true;
}

bool sizeOf(const Value* value, Size& out) {
    Point p;
    if (!pointOf(value, p)) return false;
    out = Size(p.x, p.y);
    return true;
}

// An optional key: absent is fine, present must parse.
template <class T, class F>
bool readOptional(const ValueMap& dict, const char* key, T& out, F parse) {
    const Value* value = dict.find(key);
    // An absent key leaves out untouched, so callers put the default there before the call.
    return !value || parse(value, out);
}

bool parseFrame(const std::string& name, const ValueMap& dict, SpriteFrameCache::FrameInfo& frame,
                std::string& error) {
    // The form is chosen by the keys present, not by the metadata format, and "textureRect" wins
    // over "frame", which wins over "x". On failure frame may be half filled and must be dropped.
    frame = {};
    frame.name = name;
    auto fail = [&](const char* what) {
        error = "frame \"" + name + "\": " + what;
        return false;
    };
    if (dict.contains("textureRect")) {
        if (!rectOf(dict.find("textureRect"), frame.rect)) return fail("bad textureRect");
        if (!readOptional(dict, "spriteOffset", frame.offset, pointOf)) return fail("bad spriteOffset");
        // Set before the optional read so that a frame without a source size counts as untrimmed.
        frame.originalSize = frame.rect.size;
        if (!readOptional(dict, "spriteSourceSize", frame.originalSize, sizeOf))
            return fail("bad spriteSourceSize");
        if (const Value* rotated = dict.find("textureRotated")) frame.rotated = rotated->asBool();
        if (const Value* aliases = dict.find("aliases")) {
            if (!aliases->isArray()) return fail("aliases is not an array");
            for (const Value& alias : aliases->asValueVector()) {
                std::string text;
                if (!textOf(&alias, text)) return fail("an alias is not a string");
                frame.aliases.push_back(text);
            }
        }
    } else if (dict.contains("frame")) {
        if (!rectOf(dict.find("frame"), frame.rect)) return fail("bad frame rectangle");
        if (!readOptional(dict, "offset", frame.offset, pointOf)) return fail("bad offset");
        frame.originalSize = frame.rect.size;
        if (!readOptional(dict, "sourceSize", frame.originalSize, sizeOf)) return fail("bad sourceSize");
        // Parsed only so that a malformed value rejects the frame; the rectangle itself is not
        // kept.
        Rect colorRect;
        if (!readOptional(dict, "sourceColorRect", colorRect, rectOf)) return fail("bad sourceColorRect");
        if (const Value* rotated = dict.find("rotated")) frame.rotated = rotated->asBool();
    } else if (dict.contains("x")) {
        // The -1 in owidth and oheight marks an original size that was not given. With width 30, a
        // missing originalWidth yields 30, while -64 yields 64.
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, owidth = -1, oheight = -1;
        if (!scalarNumber(dict.find("x"), x) || !scalarNumber(dict.find("y"), y) ||
            !scalarNumber(dict.find("width"), w) || !scalarNumber(dict.find("height"), h)) {
            return fail("bad x, y, width or height");
        }
        if (!readOptional(dict, "offsetX", ox, scalarNumber) ||
            !readOptional(dict, "offsetY", oy, scalarNumber) ||
            !readOptional(dict, "originalWidth", owidth, scalarNumber) ||
            !readOptional(dict, "originalHeight", oheight, scalarNumber)) {
            return fail("bad offset or original size");
        }
        frame.rect = Rect(x, y, w, h);
        frame.offset = Point(ox, oy);
        // Old sheets write the original size negated.
        frame.originalSize =
            Size(owidth == -1 ? w : std::fabs(owidth), oheight == -1 ? h : std::fabs(oheight));
    } else {
        return fail("no rectangle (frame, textureRect or x/y/width/height)");
    }
    // Applies to all three forms. Together with the upper bounds tested in addSheet it keeps a
    // frame inside its picture; a zero width or height is allowed.
    if (frame.rect.origin.x < 0 || frame.rect.origin.y < 0 || frame.rect.size.width < 0 ||
        frame.rect.size.height < 0) {
        return fail("negative rectangle");
    }
    if (frame.originalSize.width < 0 || frame.originalSize.height < 0) return fail("negative original size");
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "ui/icons.plist" gives
    // "ui/", and a bare file name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use without a lock, which relies on the cache being used from the game
    // thread only.
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

// Pointers from an earlier getInstance are dangling afterwards; the next getInstance call starts
// with an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Stops at the first malformed entry. By then out may already hold earlier frames, so callers use
// it only when the result is true.
bool SpriteFrameCache::parseSheet(const ValueMap& root, SheetInfo& out, std::string& error) {
    out = {};
    const Value* frames = root.find("frames");
    if (!frames || !frames->isDictionary()) {
        error = "no \"frames\" dictionary";
        return false;
    }
    if (const Value* metadata = root.find("metadata")) {
        if (!metadata->isDictionary()) {
            error = "\"metadata\" is not a dictionary";
            return false;
        }
        const ValueMap& meta = metadata->asValueMap();
        if (const Value* format = meta.find("format")) {
            float number = 0;
            // Accepts only the whole numbers 0 to 3, so 2.5 or 4 rejects the sheet. A missing
            // format is fine and stays -1.
            if (!scalarNumber(format, number) || number < 0 || number > 3 || number != std::floor(number)) {
                error = "unknown format " + format->asString();
                return false;
            }
            out.format = static_cast<int>(number);
        }
        // The real name is preferred. textOf leaves its output alone when the key is missing or
        // not a string, so with neither name the field stays empty and defaultTexturePath falls
        // back to the sheet's own name.
        if (!textOf(meta.find("realTextureFileName"), out.textureFile)) {
            textOf(meta.find("textureFileName"), out.textureFile);
        }
    }
    for (const auto& [name, value] : frames->asValueMap()) {
        if (!value.isDictionary()) {
            error = "frame \"" + name + "\" is not a dictionary";
            return false;
        }
        FrameInfo frame;
        if (!parseFrame(name, value.asValueMap(), frame, error)) return false;
        out.frames.push_back(std::move(frame));
    }
    return true;
}

std::string SpriteFrameCache::defaultTexturePath(const std::string& plistPath, const SheetInfo& sheet) {
    if (!sheet.textureFile.empty()) {
        if (FileUtils::isAbsolutePath(sheet.textureFile)) return sheet.textureFile;
        return folderOf(plistPath) + sheet.textureFile;
    }
    const size_t dot = plistPath.find_last_of('.');
    const size_t slash = plistPath.find_last_of('/');
    // The dot counts as an extension only after the last slash: "ui/icons.plist" becomes
    // "ui/icons.png", while "pack.v2/icons" has no extension and becomes "pack.v2/icons.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        return plistPath.substr(0, dot) + ".png";
    }
    return plistPath + ".png";
}

// The texture must not be null; the callers check that. The source text is used only in log lines.
bool SpriteFrameCache::addSheet(const SheetInfo& sheet, Texture2D* texture, const std::string& source) {
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const FrameInfo& info : sheet.frames) {
        // A rotated frame keeps its upright size in rect but lies on its side in the texture. A
        // 20x60 frame at (100, 0) covers 60x20 there, so the texture must be at least 160 wide and
        // 20 high.
        const float w = info.rotated ? info.rect.size.height : info.rect.size.width;
        const float h = info.rotated ? info.rect.size.width : info.rect.size.height;
        if (info.rect.origin.x + w > texW || info.rect.origin.y + h > texH) {
            log("SpriteFrameCache", "sprite sheet %s: frame \"%s\" lies outside its %dx%d picture",
                source.c_str(), info.name.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
            return false;
        }
    }
    // Storing starts only after the whole sheet has passed the bounds check; merging the two loops
    // would leave part of a bad sheet in the cache.
    for (const FrameInfo& info : sheet.frames) {
        SpriteFrame* frame =
            SpriteFrame::create(texture, info.rect, info.rotated, info.offset, info.originalSize);
        if (!frame) return false;
        m_frames[info.name] = frame;
        // The name now belongs to a real frame. An old alias of the same name would be hidden for
        // now, but would lead to another frame once this one is removed.
        m_aliases.erase(info.name);
        // An alias stores the frame's name, not the frame, so it follows when that frame is
        // replaced later.
        for (const std::string& alias : info.aliases) m_aliases[alias] = info.name;
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return addSpriteFramesWithFile(plistPath, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath) {
    return addSheetFile(plistPath, texturePath, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture) {
    if (!texture) {
        log("SpriteFrameCache", "sprite sheet %s: no texture", plistPath.c_str());
        return false;
    }
    return addSheetFile(plistPath, std::string(), texture);
}

bool SpriteFrameCache::addSheetFile(const std::string& plistPath, const std::string& texturePath,
                                    Texture2D* texture) {
    // The resolved path is the sheet's identity, so different spellings that resolve to the same
    // file count as one sheet.
    const std::string fullPath = FileUtils::instance().fullPathForFilename(plistPath);
    if (fullPath.empty()) {
        log("SpriteFrameCache", "sprite sheet %s not found", plistPath.c_str());
        return false;
    }
    // Returns before the picture arguments are looked at, so a loaded sheet keeps its texture even
    // when another one is passed. Call removeSpriteFramesFromFile first to load it over a
    // different picture.
    if (m_loadedSheets.count(fullPath)) return true;
    std::string error;
    const std::optional<Value> document = PropertyList::readFile(fullPath, &error);
    if (!document || !document->isDictionary()) {
        log("SpriteFrameCache", "sprite sheet %s: %s", plistPath.c_str(),
            document ? "the root is not a dictionary" : error.c_str());
        return false;
    }
    SheetInfo sheet;
    if (!parseSheet(document->asValueMap(), sheet, error)) {
        log("SpriteFrameCache", "sprite sheet %s: %s", plistPath.c_str(), error.c_str());
        return false;
    }
    if (!texture) {
        // Built from the path as the caller wrote it, not from the resolved one.
        const std::string picture = texturePath.empty() ? defaultTexturePath(plistPath, sheet) : texturePath;
        texture = TextureCache::getInstance()->addImage(picture);
        if (!texture) {
            log("SpriteFrameCache", "sprite sheet %s: cannot load its picture %s", plistPath.c_str(),
                picture.c_str());
            return false;
        }
    }
    if (!addSheet(sheet, texture, plistPath)) return false;
    // Recorded only after success, so a sheet that failed can be tried again.
    m_loadedSheets.insert(fullPath);
    return true;
}

// Leaves no entry in m_loadedSheets, so each successful call builds new frames that replace those
// of the same names.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& root, Texture2D* texture) {
    if (!texture) {
        log("SpriteFrameCache", "sprite sheet without a texture");
        return false;
    }
    SheetInfo sheet;
    std::string error;
    if (!parseSheet(root, sheet, error)) {
        log("SpriteFrameCache", "sprite sheet: %s", error.c_str());
        return false;
    }
    return addSheet(sheet, texture, "(dictionary)");
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        log("SpriteFrameCache", "no frame to add as %s", name.c_str());
        return;
    }
    // The cache holds its own reference. A frame already stored under this name is released and
    // lives on only if something else holds it.
    m_frames[name] = frame;
    m_aliases.erase(name);
}

// The pointer is borrowed from the cache: retain it to keep it beyond a removal or replacement.
SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        auto alias = m_aliases.find(name);
        if (alias == m_aliases.end()) return nullptr;
        // Aliases are followed one step, to a frame name. An alias may outlive its frame, and then
        // the lookup gives null.
        it = m_frames.find(alias->second);
        if (it == m_frames.end()) return nullptr;
    }
    return it->second.get();
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) log("SpriteFrameCache", "no sprite frame named %s", name.c_str());
    return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // Aliases are consulted only when no frame has this name; in that case the frame behind the
    // alias goes too, not just the alias.
    if (m_frames.erase(name) == 0) {
        auto alias = m_aliases.find(name);
        if (alias != m_aliases.end()) {
            // The frame goes first because its name is stored in the alias entry that the next
            // line destroys.
            m_frames.erase(alias->second);
            m_aliases.erase(alias);
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(plistPath);
    if (fullPath.empty()) return;
    // Forgotten before the document is read, so the sheet can be added again even if reading or
    // parsing fails below. In that case the names are unknown and its frames stay.
    m_loadedSheets.erase(fullPath);
    const std::optional<Value> document = PropertyList::readFile(fullPath);
    SheetInfo sheet;
    std::string error;
    if (!document || !document->isDictionary() || !parseSheet(document->asValueMap(), sheet, error)) return;
    for (const FrameInfo& info : sheet.frames) {
        m_frames.erase(info.name);
        for (const std::string& alias : info.aliases) m_aliases.erase(alias);
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // Compares texture identity. erase returns the following element, which keeps the loop
        // valid while entries disappear.
        it = it->second->getTexture() == texture ? m_frames.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 means that the map's own reference is the last one.
        it = it->second->getReferenceCount() == 1 ? m_frames.erase(it) : std::next(it);
    }
    // A sheet that lost frames must be readable again.
    m_loadedSheets.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_aliases.clear();
    m_loadedSheets.clear();
}

// Resolves the path just as addSheetFile does, so the two agree on what counts as the same sheet;
// a file that can no longer be found is reported as not loaded.
bool SpriteFrameCache::isSheetLoaded(const std::string& plistPath) const {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(plistPath);
    return !fullPath.empty() && m_loadedSheets.count(fullPath) > 0;
}

}  // namespace eng
