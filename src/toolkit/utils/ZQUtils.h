#pragma once
// ZQUtils: the game's static toolbox. One class, split over files by concern:
//   ZQUtilsBridge.cpp   the numbered action bridge to the platform shell and the answers coming back;
//   ZQUtilsAudio.cpp    the audio manager (music, effect registry, mute switches);
//   ZQUtilsConvert.cpp  time, random numbers, scenes, design/screen conversions, texts, file names,
//                       geometry, the tap throttle;
//   ZQUtilsBezier.cpp   the reader of bezier path documents;
//   ZQUtilsCapture.cpp  screen capture, the last screenshot and its saving, files and folders.
//
// Everything runs on the game thread except cppcallback and javaActionRetString, which the shell may
// call from any thread. Texts given as `const char*` may be null and then count as "".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/action/Action.h"  // ZQBezierCurve holds actions by value
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "src/toolkit/utils/ZQCallback.h"

namespace eng {
class Image;
class Node;
class RenderTexture;
class Scene;
class Texture2D;
class TransitionScene;
}  // namespace eng

// How a design coordinate is placed relative to the view's viewport (see design2RuntimeX).
enum ZQAlignment : int {
    ZQAlignmentCenter = 0,
    ZQAlignmentLeft = 1,   // one viewport offset less: against the screen's left (bottom) edge
    ZQAlignmentRight = 2,  // one viewport offset more: against the screen's right (top) edge
};

// One curve of a bezier path document: the actions to run as a sequence.
using ZQBezierCurve = std::vector<eng::RefPtr<eng::FiniteTimeAction>>;

class ZQUtils {
public:
    // The id the audio engine gives for an effect that did not start.
    static constexpr uint32_t kNoSound = 0xFFFFFFFFu;

    // Set while a screen capture draws the scene: clipped toolkit layers then reuse the rectangle they
    // computed when last drawn on screen.
    static inline bool s_isCaptureScreen = false;

    // ===== Action bridge ============================================================================
    // The three calls to the shell. A missing shell makes them do nothing (or answer "").
    static void callaction_void(int action, const char* text);
    static void callaction_void_callback(int action, int tag, const char* text, const ZQCallback& callback);
    template <class T, class C>
    static void callaction_void_callback(int action, int tag, const char* text, T* target,
                                         void (C::*member)(int, const char*)) {
        callaction_void_callback(action, tag, text, ZQCallback(target, member));
    }
    static std::string callaction_retstr(int action, const char* text);

    // The shell's two entries into the game; any thread.
    static void cppcallback(int value, const char* text, int action);
    static std::string javaActionRetString(int query);
    // What the delivery timer runs (game thread): hands the pending answer to its receiver and lets the
    // receiver go.
    static void deliverPendingAnswer();

    // Ads switch: while set, interstitials and banners send nothing.
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();

    static void openURL(const char* url);
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachment);
    static void showMessageYesNo(const char* message, int tag, const ZQCallback& callback);
    template <class T, class C>
    static void showMessageYesNo(const char* message, int tag, T* target, void (C::*member)(int, const char*)) {
        showMessageYesNo(message, tag, ZQCallback(target, member));
    }
    // Title "|" message; clears any pending callback target.
    static void showMessage(const char* message);
    static void facebookUploadPhoto(const char* photoPath, const char* text, const char* appId);

    static void showAds(const char* adUnit, char kind, float x, float y, float w, float h, ZQAlignment alignment,
                        eng::Point offset);
    static void hideAds();
    static void showMoreGameButton(float x, float y, float w, float h, const char* key, const char* link,
                                   ZQAlignment alignment, char kind);
    static void hideMoreGameButton();
    static void updateMoreGameData(const char* text, bool flag, const char* key);
    static void checkRatingOnStartup(const char* title, const char* message, const char* link, bool flag);
    static void promptForRating(const char* title, const char* message, const char* link, bool flag);
    static void setMoreGameFolder(const char* folder);
    static void showMoreGameDialog(const char* a, const char* b);
    static void showAwardDialog(const char* a, const char* b);
    static void showForParentDialog(const char* a, const char* b);
    static void showARCamera(int tag, const char* text, bool b1, bool b2, bool b3, bool b4,
                             const ZQCallback& callback, bool b5, const char* extra);

    // Interstitials (action 31). The game's own call sends no location.
    static void showChartboost();
    static void showChartboost(int location);
    // Counts calls; sends when the count reaches every, or when force or always is set.
    static void showChartboost(int every, bool force, bool always, int location);
    static void showChartboostOnAppStartup(bool skip, bool force, bool always, int every);
    static void showChartboostOnAppResume(bool force, bool always, int every);
    static void showChartboostOnPlayButton(bool ignored, bool force, bool always, int every);
    static void prepareAdsFullScreen(const char* adUnit);
    static void showAdsFullScreen();

    // Analytics (action 43): the event, then "," and each argument up to the first null.
    static void umengEventList(const char* event, std::initializer_list<const char*> args);
    template <class... Args>
    static void umengEvent(const char* event, Args... args) {
        umengEventList(event, {static_cast<const char*>(args)...});
    }
    static void umengEvent0(const char* event);
    static void umengEvent1(const char* event, const char* arg);

    static void talkingStartRecord(float first, float second, float third, bool flag, float fourth, int tag,
                                   const ZQCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float value, int tag, const ZQCallback& callback);
    static void talkingStopPlaying(bool flag);
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* message, float seconds, bool flag, const char* extra);

    // Queries.
    static bool backPressed();
    // Asked once, then kept (as are the device facts built on it).
    static std::string getDeviceType();
    static std::string getPlatformStoreName();
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    static bool isNetworkAvailable();
    static bool isMoreGameEnabled();
    static std::string getTemporaryFolderPath();
    // The shell's banner size for the kind, in design points.
    static eng::Size getAdsSize(char kind);
    static bool isIPhone5();
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosRetina() { return true; }
    static int getDeviceOSVersion() { return 0; }

    // First-run bookkeeping at launch: the whole first run after installation is a first run.
    static void start();
    static bool isFirstRunAfterInstall();

    // Forgets the pending answer, the kept device answers, the interstitial count and the ads switch,
    // as at the start of a run (a runner that plays several scripts in one process, tests).
    static void resetBridgeState();

    // ===== Audio manager =============================================================================
    static void setVolume0ToMute(bool volume0);
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);
    static void playBackgroundMusic(const char* path);
    static void stopBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    // Going to the background and coming back.
    static void pauseMusic();
    static void resumeMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();

    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);
    static void addEffect(const char* key, const char* path);
    static void addEffect(const char* path);
    static void addEffectOnce(const char* path);
    // "sound/button.mp3" → "button".
    static std::string effectKeyForPath(const char* path);
    static int getEffectIndexByKey(const char* key);
    static uint32_t playEffect(const char* key, bool loop = false);
    static uint32_t playEffectForce(const char* key, bool loop = false);
    static uint32_t playEffectByIndex(int index, bool loop = false);
    static uint32_t playEffectForceByIndex(int index, bool loop = false);
    static void stopEffect(uint32_t soundId);
    static void stopAllEffect();
    static void releaseEffect(const char* path);
    static void clearEffect();
    static int getEffectCount();
    // Platform audio requests 54, 55, 76; true when the action was one of them. Game thread.
    static bool handleActionCallback(int action);
    // The in-memory state as at the start of a run (the stored switches are read again on next use).
    static void resetAudioState();

    // ===== Time, random numbers, scenes ==============================================================
    // Milliseconds of the game's clock (virtual in headless runs).
    static int64_t millisecond();
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();
    // Reseeds the random numbers: from the run's seed and the number of reseeds so far when a run seed
    // is set, else from the clock.
    static void randomize();
    // The seed the runners give (the harness and the headless runner always, the desktop with --seed).
    static void setRunSeed(uint32_t seed);
    static void clearRunSeed();
    static int randomInt(int n);
    static void showScene(eng::Scene* scene, float seconds);
    static void showScene(eng::TransitionScene* transition);

    // ===== Design space and screen pixels =============================================================
    static int design2RuntimeX(float x, ZQAlignment alignment = ZQAlignmentCenter);
    static int design2RuntimeY(float y, ZQAlignment alignment = ZQAlignmentCenter);
    static int design2RuntimeW(float w);
    static int design2RuntimeH(float h);
    static float runtime2DesignW(float px);
    static float runtime2DesignH(float px);

    // ===== Texts ======================================================================================
    static bool equals(const char* a, const char* b);
    static bool equals(const std::string& a, const char* b);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const char* text, const char* suffix);
    // The first occurrence, in place; false when there is none.
    static bool replace(std::string& text, const char* from, const char* to);
    static std::string replace(const char* text, const char* from, const char* to);
    // Every occurrence, left to right, never inside inserted text; the number replaced.
    static int replaceAll(std::string& text, const char* from, const char* to);
    // Appends n zero-filled to at least width digits.
    static void stringAddInt(std::string& text, int n, int width);
    static std::string stringAddInt(const char* text, int n, int width);
    // Appends the pieces to out (see ZQUtilsConvert.cpp for the rules).
    static void split(const char* text, const char* separators, std::vector<std::string>& out);
    static void parseIntString(const char* text, std::vector<int>& out);
    // "{x,y}"; false (x and y untouched) without a comma.
    static bool parsePositionCString(const char* text, float* x, float* y);
    static bool parsePositionString(const std::string& text, float* x, float* y);
    // "r|g|b"; black with fewer than two "|".
    static eng::Color3B parseColorString(const std::string& text);
    static void arrayToVector(const char* const* texts, int n, std::vector<std::string>& out);
    // Pointers into strings: valid while strings is unchanged.
    static void vectorToArray(const std::vector<std::string>& strings, std::vector<const char*>& out);
    template <class T>
    static void vectorCopy(const std::vector<T>& from, std::vector<T>& to, bool append) {
        const std::vector<T> copy = from;  // from may be to
        to.insert(append ? to.end() : to.begin(), copy.begin(), copy.end());
    }

    // ===== File names =================================================================================
    static std::string createFileName(const char* prefix, int n, int width, const char* suffix = nullptr);
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int width);
    static std::vector<std::string> createFileList(const char* prefix, int count, int start, int width);
    static void deleteFileList(std::vector<std::string>& list) { list.clear(); }
    static std::string removeFileSuffix(const char* path, const char* suffix);
    static std::string addFileSuffix(const char* path, const char* suffix, const char* extra);
    static std::string addFileSuffix(const char* path, const char* suffix, int n);
    static bool fileExists(const char* path);

    // ===== Screen capture and the last screenshot =======================================================
    // The last screenshot is either a kept image (a capture, its texture cached under kScreenShotKey) or
    // a picture file (its texture cached under the file's full path). Each capture or load replaces it
    // and drops the previous one's texture. Textures returned belong to the texture cache.
    static constexpr const char* kScreenShotKey = "_K_ZQ_SC";

    // Draws the node (and its subtree) into a picture of rect, in world points; a zero-width rect means
    // the visible area. scaleToScreen captures at screen pixels (the view's scale factors). The node's
    // scales, position and anchor are put back afterwards. Null (the last screenshot kept) for a null
    // node or a picture under one pixel.
    static eng::Texture2D* captureScreen(eng::Node* node, const eng::Rect& rect, bool scaleToScreen);
    static eng::Texture2D* captureScreen(eng::Node* node, bool scaleToScreen);
    // Reads the render texture back instead of drawing.
    static eng::Texture2D* captureScreenFromRender(eng::RenderTexture* renderTexture);
    // Loads a picture file as the last screenshot; null (the last screenshot kept) when it is missing or
    // does not decode.
    static eng::Texture2D* captureScreenFromFile(const char* file);
    static eng::Texture2D* getLastScreenShotTexture();
    // The kept image (premultiplied, rows top-down), or null when the last screenshot is a file or none.
    static eng::Image* getLastScreenShotImage();
    // The file the last screenshot was loaded from (full path), or "".
    static std::string getLastScreenShotFile();
    static void releaseLastScreenShot();

    // ===== Saving the last screenshot =================================================================
    // PNG or JPEG by the path's extension; toRGB drops alpha; unblend un-premultiplies a kept image (on
    // a copy: the kept image never changes). A remembered file is copied when its format is the one the
    // path names (and toRGB asks no conversion of a PNG), otherwise converted. False (and a log line)
    // when nothing is kept, the remembered file is gone or the file cannot be written.
    static bool saveLastScreenShot(const char* path, bool toRGB, bool unblend);
    // As "screenshot.jpg" (toRGB) or "screenshot.png" in the shell's temporary folder; the path, or ""
    // when nothing was saved.
    static std::string saveLastScreenShot(bool toRGB, bool unblend);
    // Into the album folder the shell names (action 5) as albumName + local time + extension, then
    // registers it (action 17) and tells the player. True when the picture was saved.
    static bool saveLastScreenShotToSystemAlbum(const char* albumName, bool toRGB, bool unblend);

    // ===== Files and folders ==========================================================================
    // The engine's writable folder (with its trailing "/"), plus the subfolder, made (0755) when
    // missing. A subfolder that is absolute or climbs out ("..") is refused: the folder itself then.
    static std::string getWritableFolderPath(const char* subfolder = nullptr);
    static std::string getCachesFolderPath(const char* subfolder = nullptr) { return getWritableFolderPath(subfolder); }
    // 0 on success, as remove() answers.
    static int deleteFile(const char* path);
    // Byte copy; from may be an asset name. False (and a log line) when it cannot be read or written.
    static bool copyFile(const char* from, const char* to);
    // "a/b/c.png" → "a/b/" (with the "/"; "" without one), "c.png" (all of it without a "/"), and the
    // number between the last "/" and the last "." ("frames/012.png" → 12), −1 without both or when
    // the "." lies before the "/".
    static std::string getFilePath(const char* path);
    static std::string getFileName(const char* path);
    static int getFileNameNo(const char* path);
    // Appends folder + "/" + name for each file of folder whose name ends with suffix. The game's own
    // folders (inside the writable or temporary folder, or under "/data/data/") are read here, skipping
    // dot names and folders; any other folder is listed by the shell (action 28). order 1 sorts out
    // ascending (byte order), 2 reverses it, anything else keeps it.
    static void getFolderFiles(const char* folder, std::vector<std::string>& out, const char* suffix, int order);

    // ===== Geometry ===================================================================================
    static void pointAdd(eng::Point& p, const eng::Point& q) { p += q; }
    static eng::Rect zoomRect(const eng::Rect& rect, float k);
    static float radianToDegree(float a) { return a * 57.295776f; }
    static float degreeToRadian(float a) { return a * 0.017453292f; }
    static float twoPointRadian(const eng::Point& a, const eng::Point& b);
    // The direction of a − b in [0, 2π).
    static float twoPointRadianNormal(const eng::Point& a, const eng::Point& b);
    static float subDegree(float a, float b);
    static eng::Rect calculateAABBInWorld(eng::Node* node);
    static eng::Rect combineAABBInWorld(const eng::Rect& rect, eng::Node* node);
    // The union over the nodes up to the first null.
    static eng::Rect combineAABBInWorldList(std::initializer_list<eng::Node*> nodes);
    template <class... More>
    static eng::Rect combineAABBInWorld(eng::Node* first, More*... more) {
        return combineAABBInWorldList({first, static_cast<eng::Node*>(more)...});
    }
    // Changes the anchor without moving the node on screen.
    static void setNodeAnchorPoint(eng::Node* node, const eng::Point& anchor);
    static bool isVisibleInParent(eng::Node* node);
    static std::vector<eng::Point> clonePointArray(const std::vector<eng::Point>& points) { return points; }
    static void clearPointArray(std::vector<eng::Point>& points) { points.clear(); }
    static void releasePointArray(std::vector<eng::Point>& points) { points.clear(); }
    template <class Colour>
    static std::vector<Colour> cloneColorArray(const Colour* colours, int n) {
        if (!colours || n <= 0) return {};
        return std::vector<Colour>(colours, colours + n);
    }
    template <class Colour>
    static void deleteColorArray(std::vector<Colour>& colours) {
        colours.clear();
    }

    // ===== Tap throttle ===============================================================================
    // True (and the time kept) when more than ms have passed since the key's last accepted tap.
    static bool canClick(const char* key, int64_t ms);
    static bool canClick(int64_t ms) { return canClick("_default_", ms); }
    static void resetClickTimes();

    // ===== Bezier paths ===============================================================================
    // One entry per curve; empty with *error set (and a log line) when the document is not valid.
    static std::vector<ZQBezierCurve> readBezierActionPlist(const char* file, float segmentSeconds, bool closed,
                                                            std::string* error = nullptr);
    // The same over a document already in memory.
    static std::vector<ZQBezierCurve> readBezierActionString(const std::string& document, float segmentSeconds,
                                                             bool closed, std::string* error = nullptr);

private:
    static void _facebookUploadPhoto(const char* photoPath, const char* text, const char* appId);
};
