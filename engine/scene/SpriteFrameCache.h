#pragma once
// Named sprite frames, filled from sprite-sheet property lists.
//
// Sheet layout: "frames" maps each frame name to a frame dictionary in one of the common sheet-packing
// forms, told apart by the keys it has:
//   * "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight" (format 0);
//   * "frame" {{x,y},{w,h}}, "offset" {x,y}, optional "rotated", "sourceColorRect", "sourceSize" {w,h}
//     (formats 1 and 2);
//   * "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated", optional "aliases" (format 3).
// "metadata" may name the picture ("textureFileName", "realTextureFileName", relative to the sheet's
// folder) and the "format". Without a picture name the sheet's name with ".png" is used.
//
// A sheet is taken whole or not at all: one malformed frame and the sheet adds nothing (a log line
// names the frame). Frames of a later sheet replace frames of the same name. Game thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

class Texture2D;

class SpriteFrameCache {
public:
    // One frame as the sheet describes it (texture pixels, see SpriteFrame).
    struct FrameInfo {
        std::string name;
        Rect rect;
        bool rotated = false;
        Point offset;
        Size originalSize;
        std::vector<std::string> aliases;
    };
    struct SheetInfo {
        int format = -1;                // metadata "format", -1 when absent
        std::string textureFile;        // metadata picture name as written, "" when absent
        std::vector<FrameInfo> frames;  // in document order
    };

    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    // Reads a sheet document without touching GL; false with the reason in error when malformed.
    static bool parseSheet(const ValueMap& root, SheetInfo& out, std::string& error);

    // The picture is texturePath when given, else the metadata's name, else the sheet's name with
    // ".png". A sheet already added is not read again. False (and a log line) when nothing was added.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);
    bool addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture);
    // Frames from a document already read.
    bool addSpriteFramesWithDictionary(const ValueMap& root, Texture2D* texture);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (and a log line) when no frame has that name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    // The same without the log line.
    SpriteFrame* findSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames the sheet names (read again to learn the names) and forgets the sheet.
    void removeSpriteFramesFromFile(const std::string& plistPath);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    size_t getSpriteFrameCount() const { return m_frames.size(); }
    bool isSheetLoaded(const std::string& plistPath) const;

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = default;
    static std::string defaultTexturePath(const std::string& plistPath, const SheetInfo& sheet);
    bool addSheet(const SheetInfo& sheet, Texture2D* texture, const std::string& source);
    // The file forms: frames over texture when given, else over the picture texturePath (or the sheet)
    // names.
    bool addSheetFile(const std::string& plistPath, const std::string& texturePath, Texture2D* texture);

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::string> m_aliases;  // alias → frame name
    std::set<std::string> m_loadedSheets;          // full paths
};

}  // namespace eng
