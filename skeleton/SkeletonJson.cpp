/*
 * Reads a skeleton from JSON text or a file into a new SkeletonData, checking names, types and
 * ranges as it goes. Small helpers fetch typed values from a JSON object, and Reader uses them to
 * fill the data section by section, each section resolving names against those read before it. A
 * problem in the content is thrown as a FormatError that carries its place in the document.
 * readSkeletonData() catches it, logs it and returns null, so callers get either a complete
 * skeleton or none.
 */
#include "skeleton/SkeletonJson.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/Atlas.h"

namespace skel {

namespace {

using Json = nlohmann::json;

// Raised inside the reader only; readSkeletonData turns it into an error text.
struct FormatError {
    std::string message;
};

// Joins place and problem into one text, such as: bones[2]: duplicate bone "arm". It never
// returns, so code after a failed check can rely on the condition it tested.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw FormatError{where + ": " + what};
}

// Null means the key is absent; a key written as JSON null still gives a pointer, and callers
// decide how to treat it. The pointer refers into the parsed document and lives only as long as
// that does.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Hands back the same reference, so a check and a binding fit in one expression.
const Json& requireObject(const Json& value, const std::string& where) {
    if (!value.is_object()) fail(where, "must be an object");
    return value;
}

// A missing key and a JSON null both give the fallback, while a value of the wrong type is an
// error rather than a silent default.
float readFloat(const Json& object, const char* key, float fallback, const std::string& where) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) return fallback;
    if (!value->is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    const double number = value->get<double>();
    // Checked as a double before narrowing, because converting a double beyond the float range is
    // undefined. A value of 1e39 is refused here.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX)) {
        fail(where, std::string("\"") + key + "\" is out of range");
    }
    return static_cast<float>(number);
}

int readInt(const Json& object, const char* key, int fallback, const std::string& where) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) return fallback;
    if (!value->is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    const double number = value->get<double>();
    // Going through double accepts 3.0 as 3 and refuses 3.5. A double holds every 32-bit integer
    // exactly, and the range test has to precede the cast, which is undefined for values that do
    // not fit.
    if (!std::isfinite(number) || number < INT_MIN || number > INT_MAX || std::trunc(number) != number) {
        fail(where, std::string("\"") + key + "\" must be a whole number");
    }
    return static_cast<int>(number);
}

// The fallback stands in only for a missing key or null; an empty string in the file is returned
// as it is.
std::string readString(const Json& object, const char* key, const std::string& fallback,
                       const std::string& where) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) return fallback;
    if (!value->is_string()) fail(where, std::string("\"") + key + "\" must be a string");
    return value->get<std::string>();
}

std::string requireString(const Json& object, const char* key, const std::string& where) {
    const Json* value = member(object, key);
    // The type test comes first because get_ref throws on a value that is not a string.
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        fail(where, std::string("\"") + key + "\" must be a non-empty string");
    }
    return value->get<std::string>();
}

// Accepts both letter cases and returns -1 for any other character, which readColor() tests for.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" or "RRGGBB".
eng::Color4F readColor(const Json& object, const char* key, const std::string& where) {
    const Json* value = member(object, key);
    // No colour in the file gives the default-constructed Color4F.
    if (!value || value->is_null()) return {};
    if (!value->is_string()) fail(where, std::string("\"") + key + "\" must be a colour string");
    const std::string& text = value->get_ref<const std::string&>();
    if (text.size() != 8 && text.size() != 6) fail(where, "a colour has 6 or 8 hex digits");
    // Alpha starts at 1 and stays there when the text has only six digits.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const int high = hexDigit(text[i * 2]), low = hexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) fail(where, "bad hex digit in colour \"" + text + "\"");
        // Two digits make one channel from 0 to 255, mapped to 0 to 1. "FF8000" gives 1, 128 / 255
        // (about 0.502) and 0, with alpha left at 1.
        channels[i] = static_cast<float>(high * 16 + low) / 255.f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// Fills in the curve of a key whose other values the caller sets. Without a "curve" entry the key
// keeps the default of Timeline::Frame. Otherwise the entry is either one of two names or an array
// of four numbers.
void readCurve(const Json& frame, Timeline::Frame& out, const std::string& where) {
    const Json* curve = member(frame, "curve");
    if (!curve || curve->is_null()) return;
    if (curve->is_string()) {
        const std::string& name = curve->get_ref<const std::string&>();
        if (name == "linear") {
            out.curve = Timeline::Curve::Linear;
        } else if (name == "stepped") {
            out.curve = Timeline::Curve::Stepped;
        } else {
            fail(where, "unknown curve \"" + name + "\"");
        }
        return;
    }
    if (!curve->is_array() || curve->size() != 4) fail(where, "a Bezier curve is [cx1, cy1, cx2, cy2]");
    for (size_t i = 0; i < 4; ++i) {
        const Json& number = (*curve)[i];
        if (!number.is_number()) fail(where, "curve values must be numbers");
        const double value = number.get<double>();
        // Bounds all four numbers before the conversion to float; the stricter limit on the x
        // values follows below.
        if (!std::isfinite(value) || std::fabs(value) > 1e6) fail(where, "curve value out of range");
        out.bezier[i] = static_cast<float>(value);
    }
    // Indexes 0 and 2 are the x values of the control points. Within [0, 1] they keep the curve
    // from running backwards in x, so each x has a single y. The y values may leave that range,
    // which lets a curve overshoot: [0.3, -0.5, 0.7, 1.5] passes, [1.2, 0, 0.7, 1] does not.
    if (out.bezier[0] < 0 || out.bezier[0] > 1 || out.bezier[2] < 0 || out.bezier[2] > 1) {
        fail(where, "curve x values must lie in [0, 1]");
    }
    out.curve = Timeline::Curve::Bezier;
}

// Holds the state of a single read: the data being filled, the attachment loader and the scale.
// The scale multiplies lengths, positions and sizes, but not angles or scale factors. The loader
// is kept by reference and must outlive the reader. Use a new Reader for each document, as read()
// gives its data away.
class Reader {
public:
    Reader(const AtlasAttachmentLoader& loader, float scale) : m_loader(loader), m_scale(scale) {}

    std::unique_ptr<SkeletonData> read(const Json& root) {
        requireObject(root, "skeleton file");
        // Until the end the data belongs to the reader, so an exception on the way destroys the
        // partly filled skeleton together with it.
        m_data = std::make_unique<SkeletonData>();
        if (const Json* info = member(root, "skeleton")) {
            requireObject(*info, "skeleton");
            m_data->name = readString(*info, "name", "", "skeleton");
            m_data->width = readFloat(*info, "width", 0, "skeleton") * m_scale;
            m_data->height = readFloat(*info, "height", 0, "skeleton") * m_scale;
        }
        // The order matters: slots name bones, skins name slots, and animations name bones, slots
        // and events. Reading a section too early would turn valid names into unknown ones.
        readBones(root);
        readSlots(root);
        readSkins(root);
        readEvents(root);
        readAnimations(root);
        // A member is not moved out implicitly on return, and a unique_ptr cannot be copied, hence
        // the explicit move.
        return std::move(m_data);
    }

private:
    // Bones are the one required section. Each bone is appended only once it is complete, so
    // lookups by name during the loop see earlier bones only. That yields the parents-first order
    // on which Skeleton relies when it links bones and updates them.
    void readBones(const Json& root) {
        const Json* bones = member(root, "bones");
        if (!bones || !bones->is_array() || bones->empty()) fail("bones", "must be a non-empty array");
        for (size_t i = 0; i < bones->size(); ++i) {
            const std::string where = "bones[" + std::to_string(i) + "]";
            const Json& item = requireObject((*bones)[i], where);
            BoneData bone;
            bone.name = requireString(item, "name", where);
            if (m_data->findBone(bone.name)) fail(where, "duplicate bone \"" + bone.name + "\"");
            // The index equals the position in the vector, which is what findBoneIndex() returns.
            bone.index = static_cast<int>(i);
            // An empty parent name counts the same as a missing one.
            const std::string parent = readString(item, "parent", "", where);
            if (i == 0 && !parent.empty()) fail(where, "the first bone is the root and has no parent");
            if (i > 0) {
                if (parent.empty()) fail(where, "every bone but the first names its parent");
                // The current bone is not in the list yet, so a bone naming itself fails just like
                // one naming a later bone. This also rules out cycles.
                bone.parent = m_data->findBoneIndex(parent);
                if (bone.parent < 0) fail(where, "parent \"" + parent + "\" must come earlier");
            }
            // With a scale of 0.5, a length of 100 becomes 50. Rotation and scaleX/scaleY below
            // are independent of the unit and stay as written.
            bone.length = readFloat(item, "length", 0, where) * m_scale;
            bone.x = readFloat(item, "x", 0, where) * m_scale;
            bone.y = readFloat(item, "y", 0, where) * m_scale;
            bone.rotation = readFloat(item, "rotation", 0, where);
            bone.scaleX = readFloat(item, "scaleX", 1, where);
            bone.scaleY = readFloat(item, "scaleY", 1, where);
            m_data->bones.push_back(std::move(bone));
        }
    }

    // The section may be missing or null, which leaves a skeleton without slots. Array order is
    // kept, as it is the draw order.
    void readSlots(const Json& root) {
        const Json* slots = member(root, "slots");
        if (!slots || slots->is_null()) return;
        if (!slots->is_array()) fail("slots", "must be an array");
        for (size_t i = 0; i < slots->size(); ++i) {
            const std::string where = "slots[" + std::to_string(i) + "]";
            const Json& item = requireObject((*slots)[i], where);
            SlotData slot;
            slot.name = requireString(item, "name", where);
            if (m_data->findSlot(slot.name)) fail(where, "duplicate slot \"" + slot.name + "\"");
            slot.index = static_cast<int>(i);
            const std::string bone = requireString(item, "bone", where);
            slot.bone = m_data->findBoneIndex(bone);
            if (slot.bone < 0) fail(where, "unknown bone \"" + bone + "\"");
            slot.color = readColor(item, "color", where);
            // Not checked against the skins, which are read later. A name that no skin provides
            // makes Skeleton show nothing in the slot.
            slot.attachmentName = readString(item, "attachment", "", where);
            m_data->slots.push_back(std::move(slot));
        }
    }

    // Skins nest three levels deep: skin name, slot name, attachment name. An object holds each
    // key once, so unlike bones and slots no test for duplicates is needed. Iteration follows the
    // sorted order of nlohmann::json keys, not the order in the file.
    void readSkins(const Json& root) {
        const Json* skins = member(root, "skins");
        if (!skins || skins->is_null()) return;
        requireObject(*skins, "skins");
        for (const auto& [skinName, slots] : skins->items()) {
            const std::string skinWhere = "skins." + skinName;
            requireObject(slots, skinWhere);
            auto skin = std::make_unique<Skin>(skinName);
            for (const auto& [slotName, attachments] : slots.items()) {
                const std::string slotWhere = skinWhere + "." + slotName;
                const int slotIndex = m_data->findSlotIndex(slotName);
                if (slotIndex < 0) fail(slotWhere, "unknown slot");
                requireObject(attachments, slotWhere);
                for (const auto& [attachmentName, item] : attachments.items()) {
                    const std::string where = slotWhere + "." + attachmentName;
                    requireObject(item, where);
                    // Stored under the slot's index and the attachment's name, the same pair that
                    // Skeleton::getAttachment() asks for.
                    skin->addAttachment(slotIndex, attachmentName,
                                        readAttachment(attachmentName, item, where));
                }
            }
            // Taken before the move below empties the unique_ptr. The Skin object stays where it
            // is on the heap, so the raw pointer remains valid while the skins list owns it.
            if (skinName == "default") m_data->defaultSkin = skin.get();
            m_data->skins.push_back(std::move(skin));
        }
    }

    // Lets the loader create the attachment for the path, then overwrites its placement with the
    // values from the file. Without a path, the attachment's own name is used as the path.
    std::unique_ptr<Attachment> readAttachment(const std::string& name, const Json& item,
                                               const std::string& where) {
        const std::string type = readString(item, "type", "region", where);
        if (type != "region") fail(where, "unsupported attachment type \"" + type + "\"");
        const std::string path = readString(item, "path", name, where);
        std::string error;
        std::unique_ptr<RegionAttachment> region = m_loader.newRegionAttachment(name, path, &error);
        // The loader's error text becomes the reason, with the place in the document put in front.
        if (!region) fail(where, error);
        region->x = readFloat(item, "x", 0, where) * m_scale;
        region->y = readFloat(item, "y", 0, where) * m_scale;
        region->scaleX = readFloat(item, "scaleX", 1, where);
        region->scaleY = readFloat(item, "scaleY", 1, where);
        region->rotation = readFloat(item, "rotation", 0, where);
        // Without a width in the file, the one the new attachment came with is used, and either is
        // scaled: 64 at a scale of 0.5 gives 32. Height works the same way.
        region->width = readFloat(item, "width", region->width, where) * m_scale;
        region->height = readFloat(item, "height", region->height, where) * m_scale;
        if (region->width < 0 || region->height < 0) fail(where, "width and height must not be negative");
        region->color = readColor(item, "color", where);
        // Has to follow the assignments above, since the corners are computed from them.
        region->updateOffset();
        return region;
    }

    // The values read here are the defaults for animation keys that fire the event, so this
    // section has to be read before the animations.
    void readEvents(const Json& root) {
        const Json* events = member(root, "events");
        if (!events || events->is_null()) return;
        requireObject(*events, "events");
        for (const auto& [eventName, item] : events->items()) {
            const std::string where = "events." + eventName;
            requireObject(item, where);
            auto event = std::make_unique<EventData>();
            event->name = eventName;
            event->intValue = readInt(item, "int", 0, where);
            event->floatValue = readFloat(item, "float", 0, where);
            event->stringValue = readString(item, "string", "", where);
            m_data->events.push_back(std::move(event));
        }
    }

    void readAnimations(const Json& root) {
        const Json* animations = member(root, "animations");
        if (!animations || animations->is_null()) return;
        requireObject(*animations, "animations");
        for (const auto& [animationName, item] : animations->items()) {
            const std::string where = "animations." + animationName;
            requireObject(item, where);
            m_data->animations.push_back(readAnimation(animationName, item, where));
        }
    }

    // Frames: an array of objects with a non-decreasing, non-negative "time".
    template <class Fn>
    void readFrames(const Json& frames, const std::string& where, Fn&& readOne) {
        // An empty list is refused, so a timeline built through here has at least one key.
        if (!frames.is_array() || frames.empty()) fail(where, "must be a non-empty array of keys");
        float lastTime = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string frameWhere = where + "[" + std::to_string(i) + "]";
            const Json& frame = requireObject(frames[i], frameWhere);
            // A key without a time counts as 0, so it is accepted only while the keys before it
            // are at 0 too.
            const float time = readFloat(frame, "time", 0, frameWhere);
            if (time < 0) fail(frameWhere, "time must not be negative");
            // Equal times are allowed: 0, 0.5, 0.5 passes, while 0.5, 0.2 fails at the second key.
            if (time < lastTime) fail(frameWhere, "keys must be in time order");
            lastTime = time;
            // Called at once for each key, in order, so the callers' lambdas can capture their
            // locals by reference.
            readOne(frame, time, frameWhere);
        }
    }

    // Collects the timelines for bones, then slots, then events, and hands them to the Animation
    // together. Names are resolved to indexes here, so the timelines carry indexes instead of
    // names. An unknown name or kind of timeline makes the whole read fail.
    std::unique_ptr<Animation> readAnimation(const std::string& name, const Json& item,
                                             const std::string& where) {
        std::vector<Timeline> timelines;
        // The parts of an animation may be left out, but unlike the top-level sections they must
        // not be null: member() returns a pointer to the null value, and the type check then
        // refuses it.
        if (const Json* bones = member(item, "bones")) {
            requireObject(*bones, where + ".bones");
            for (const auto& [boneName, boneTimelines] : bones->items()) {
                const std::string boneWhere = where + ".bones." + boneName;
                const int boneIndex = m_data->findBoneIndex(boneName);
                if (boneIndex < 0) fail(boneWhere, "unknown bone");
                requireObject(boneTimelines, boneWhere);
                for (const auto& [kind, frames] : boneTimelines.items()) {
                    const std::string kindWhere = boneWhere + "." + kind;
                    Timeline::Type type = Timeline::Type::Rotate;
                    if (kind == "rotate") {
                        type = Timeline::Type::Rotate;
                    } else if (kind == "translate") {
                        type = Timeline::Type::Translate;
                    } else if (kind == "scale") {
                        type = Timeline::Type::Scale;
                    } else {
                        // Since fail() does not return, the type is one of the three above from
                        // here on, and its initial value never stands for an unknown kind.
                        fail(kindWhere, "unknown bone timeline");
                    }
                    Timeline timeline(type, boneIndex);
                    readFrames(frames, kindWhere,
                               [&](const Json& frame, float time, const std::string& frameWhere) {
                                   Timeline::Frame key;
                                   key.time = time;
                                   // A rotation uses only the first value, and the angle is not
                                   // scaled.
                                   if (type == Timeline::Type::Rotate) {
                                       key.values[0] = readFloat(frame, "angle", 0, frameWhere);
                                   } else {
                                       // A left-out axis gets the neutral value: 1 for scale, 0
                                       // for translation.
                                       const float fallback = type == Timeline::Type::Scale ? 1.f : 0.f;
                                       // Only translations are distances. At a reader scale of
                                       // 0.5, an x of 20 becomes 10 in a translate key and stays
                                       // 20 in a scale key.
                                       const float factor = type == Timeline::Type::Translate ? m_scale : 1.f;
                                       key.values[0] = readFloat(frame, "x", fallback, frameWhere) * factor;
                                       key.values[1] = readFloat(frame, "y", fallback, frameWhere) * factor;
                                   }
                                   readCurve(frame, key, frameWhere);
                                   timeline.addFrame(key);
                               });
                    // Moved only after readFrames() has returned, as the lambda adds its keys to
                    // this local object.
                    timelines.push_back(std::move(timeline));
                }
            }
        }
        if (const Json* slots = member(item, "slots")) {
            requireObject(*slots, where + ".slots");
            for (const auto& [slotName, slotTimelines] : slots->items()) {
                const std::string slotWhere = where + ".slots." + slotName;
                const int slotIndex = m_data->findSlotIndex(slotName);
                if (slotIndex < 0) fail(slotWhere, "unknown slot");
                requireObject(slotTimelines, slotWhere);
                for (const auto& [kind, frames] : slotTimelines.items()) {
                    const std::string kindWhere = slotWhere + "." + kind;
                    if (kind == "attachment") {
                        Timeline timeline(Timeline::Type::Attachment, slotIndex);
                        readFrames(frames, kindWhere,
                                   [&](const Json& frame, float time, const std::string& frameWhere) {
                                       Timeline::Frame key;
                                       key.time = time;
                                       // A missing or null name is stored as an empty string. No
                                       // curve is read for these keys, so a "curve" entry in them
                                       // is ignored.
                                       key.attachmentName = readString(frame, "name", "", frameWhere);
                                       timeline.addFrame(key);
                                   });
                        timelines.push_back(std::move(timeline));
                    } else if (kind == "color") {
                        Timeline timeline(Timeline::Type::Color, slotIndex);
                        readFrames(frames, kindWhere,
                                   [&](const Json& frame, float time, const std::string& frameWhere) {
                                       Timeline::Frame key;
                                       key.time = time;
                                       // A key without a colour gets the same default as a slot
                                       // without one.
                                       const eng::Color4F color = readColor(frame, "color", frameWhere);
                                       key.values[0] = color.r;
                                       key.values[1] = color.g;
                                       key.values[2] = color.b;
                                       key.values[3] = color.a;
                                       readCurve(frame, key, frameWhere);
                                       timeline.addFrame(key);
                                   });
                        timelines.push_back(std::move(timeline));
                    } else {
                        fail(kindWhere, "unknown slot timeline");
                    }
                }
            }
        }
        if (const Json* events = member(item, "events")) {
            // Events belong to no bone or slot, so -1 takes the place of the index. One timeline
            // holds all events of the animation.
            Timeline timeline(Timeline::Type::Event, -1);
            readFrames(*events, where + ".events",
                       [&](const Json& frame, float time, const std::string& frameWhere) {
                           const std::string eventName = requireString(frame, "name", frameWhere);
                           const EventData* data = m_data->findEvent(eventName);
                           if (!data) fail(frameWhere, "unknown event \"" + eventName + "\"");
                           Event event;
                           // Points to the definition owned by the skeleton data. It sits behind a
                           // unique_ptr, so its address stays the same when the finished data is
                           // handed out.
                           event.data = data;
                           event.time = time;
                           // Each value the key leaves out comes from the event's definition: if
                           // that has an int of 3, a key without "int" carries 3, and a key with
                           // "int": 0 carries 0.
                           event.intValue = readInt(frame, "int", data->intValue, frameWhere);
                           event.floatValue = readFloat(frame, "float", data->floatValue, frameWhere);
                           event.stringValue = readString(frame, "string", data->stringValue, frameWhere);
                           timeline.addEvent(event);
                       });
            timelines.push_back(std::move(timeline));
        }
        return std::make_unique<Animation>(name, std::move(timelines));
    }

    const AtlasAttachmentLoader& m_loader;
    float m_scale;
    std::unique_ptr<SkeletonData> m_data;
};

}  // namespace

// Returns the finished data straight from the try block; all failures fall through to the shared
// end, where the message is logged and null is returned. The error pointer may be null and is left
// untouched on success.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json,
                                                             const AtlasAttachmentLoader& loader, float scale,
                                                             std::string* error) {
    std::string message;
    // Written as a negation so that NaN, for which each comparison is false, is refused along with
    // zero and negative values. Infinity needs the second test.
    if (!(scale > 0) || !std::isfinite(scale)) {
        message = "scale must be positive";
    } else {
        // With exceptions turned off, a syntax error gives a discarded value instead of a throw,
        // which is tested next.
        const Json root = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded()) {
            message = "not valid JSON";
        } else {
            try {
                return Reader(loader, scale).read(root);
            } catch (const FormatError& formatError) {
                message = formatError.message;
            } catch (const std::exception& exception) {
                message = exception.what();
            }
        }
    }
    eng::log("skeleton", "skeleton: %s", message.c_str());
    if (error) *error = message;
    return nullptr;
}

// Reads the whole file and passes the text on. A file that cannot be read is reported here; errors
// in its content come from readSkeletonData().
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path,
                                                                 const AtlasAttachmentLoader& loader,
                                                                 float scale, std::string* error) {
    const std::optional<std::string> text = eng::FileUtils::instance().getStringFromFile(path);
    if (!text) {
        const std::string message = "cannot read skeleton file \"" + path + "\"";
        eng::log("skeleton", "skeleton: %s", message.c_str());
        if (error) *error = message;
        return nullptr;
    }
    std::string message;
    // Uses a local message so that the path can be put in front of it even though the caller's
    // pointer may be null.
    std::unique_ptr<SkeletonData> data = readSkeletonData(*text, loader, scale, &message);
    // Not logged again, as readSkeletonData() has already done so. The caller gets the path as
    // well, for example: hero.json: not valid JSON.
    if (!data && error) *error = path + ": " + message;
    return data;
}

}  // namespace skel
