// The numbered action bridge: every wrapper builds its action's text in the shell's fixed format, and
// the shell's answers come back through cppcallback.
//
// Answers may arrive on the shell's own thread. Nothing there touches the scene graph, GL, the audio
// engine or the observers: removing unused textures (value 15), posting a notification (action 56) and
// the audio requests (54, 55, 76) are handed to the game thread through GameThreadQueue, and every other
// answer is stored in the one pending slot (under its mutex) and delivered by the reusable ZQUtilsTimer
// in the next frame. The asking target is retained while its answer is pending, so a node removed in
// the meantime is still alive when the answer reaches it.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/TaskQueue.h"
#include "engine/base/UserDefaults.h"
#include "engine/render/TextureCache.h"
#include "src/toolkit/utils/PlatformShell.h"
#include "src/toolkit/utils/ZQString.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/toolkit/utils/ZQUtilsTimer.h"

namespace {

// Turns typed calls into an action number plus one text and sends them to the current
// PlatformShell by one of three routes: a plain command, a command whose answer comes later, or a
// query that returns its string at once. A later answer passes from cppcallback into the pending
// slot, then through a posted timer start to deliverPendingAnswer, which calls the receiver. Ad
// settings, the Chartboost counter and cached device answers sit in BridgeState, which has no lock
// and so belongs to the game thread. With no shell present, commands do nothing and queries yield
// an empty string.
constexpr const char* kTag = "ZQUtils";

// Null becomes an empty string, so wrappers can join optional arguments and still send the full
// number of fields.
std::string str(const char* text) { return text ? std::string(text) : std::string(); }
const char* flag(bool value) { return value ? "1" : "0"; }

// The attribute makes the compiler check the arguments against the format string. It needs this
// separate declaration because GCC does not accept it in that place on a definition.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the full length without the terminator, so up to 511 characters fit the
    // stack buffer and longer texts take the second pass below.
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again before the text is
    // formatted a second time.
    va_start(args, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    // The extra character was room for the terminator that vsnprintf writes; it must not stay in
    // the string.
    big.resize(static_cast<size_t>(n));
    return big;
}

// The answer waiting for its receiver. Written by the shell's thread, read by the game thread.
struct PendingSlot {
    std::mutex mutex;
    // One slot serves all requests with a callback, so a new request replaces the receiver stored
    // by the previous one.
    ZQCallback callback;
    eng::RefPtr<eng::Ref> hold;  // keeps the target alive until the answer is delivered
    // Set by cppcallback and cleared by deliverPendingAnswer, so one stored answer is delivered
    // once even if the timer fires again.
    bool hasAnswer = false;
    int value = 0;
    int action = 0;
    std::string text;
};

PendingSlot& pending() {
    static PendingSlot slot;
    return slot;
}

// Game-thread state.
struct BridgeState {
    bool adsDisabled = false;
    int chartboostCount = 0;
    bool playButtonPressed = false;
    // Filled by keptAnswer, so the shell is asked once per action until resetBridgeState empties
    // the map.
    std::unordered_map<int, std::string> keptAnswers;  // actions 33 and 78
    std::unordered_map<int, bool> deviceFacts;         // by query
    eng::RefPtr<ZQUtilsTimer> timer;
};

BridgeState& state() {
    static BridgeState s;
    return s;
}

// Asks the shell on the first call and serves later calls from the map. An empty answer is kept
// like any other.
std::string keptAnswer(int action) {
    auto& kept = state().keptAnswers;
    auto it = kept.find(action);
    if (it == kept.end()) it = kept.emplace(action, ZQUtils::callaction_retstr(action, "")).first;
    return it->second;
}

// The values serve as keys of deviceFacts, so each one needs its own number.
enum DeviceFact { kIPhone5, kSmallScreen, kLowPerformance, kIosLowPerformance };

// Works out a yes or no from the device type once and remembers it. The type "iPhone5" is kIPhone5
// and kSmallScreen but not kLowPerformance, because that case wants exactly "iPhone" or a text
// starting with "Android".
bool deviceFact(DeviceFact fact) {
    auto& facts = state().deviceFacts;
    auto it = facts.find(fact);
    if (it != facts.end()) return it->second;
    const std::string type = ZQUtils::getDeviceType();
    bool answer = false;
    switch (fact) {
        case kIPhone5: answer = type == "iPhone5"; break;
        // rfind with position 0 can match only at the start, so this is a prefix test: "iPhone4"
        // passes and "iPad1" does not.
        case kSmallScreen: answer = type.rfind("iPhone", 0) == 0; break;
        case kLowPerformance: answer = type == "iPhone" || type.rfind("Android", 0) == 0; break;
        case kIosLowPerformance: answer = type == "iPad1" || type == "iPhone"; break;
    }
    facts.emplace(fact, answer);
    return answer;
}

// Creates the timer for the first answer and starts the same one again for later answers. It must
// run on the game thread, since it uses state() and the scheduler.
void startDeliveryTimer() {
    auto& timer = state().timer;
    if (!timer) timer = eng::RefPtr<ZQUtilsTimer>::adopt(new ZQUtilsTimer());
    timer->start();
}

void logAction(const char* function, int action) { eng::log(kTag, "%s: %s %d", function, "actiontype", action); }

}  // namespace

// ----- the three calls ------------------------------------------------------------------------------

void ZQUtils::callaction_void(int action, const char* text) {
    // Action 31 is stopped here because the showChartboost overloads do not check the ads switch
    // themselves.
    if (state().adsDisabled && action == 31) return;
    logAction("callaction_void", action);
    PlatformShell* shell = PlatformShell::current();
    if (!shell) return;
    shell->actionVoid(action, str(text));
}

void ZQUtils::callaction_void_callback(int action, int tag, const char* text, const ZQCallback& callback) {
    logAction("callaction_void_callback", action);
    {
        // The receiver is stored before the shell is called, because the answer may come back
        // before that call returns. The block ends first to release the mutex, which cppcallback
        // locks again, possibly on this same thread.
        PendingSlot& slot = pending();
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.callback = callback;
        // The callback's target is held separately, and deliverPendingAnswer moves this reference
        // out together with the callback.
        slot.hold = callback.getTarget();
    }
    PlatformShell* shell = PlatformShell::current();
    if (!shell) return;
    shell->actionVoidCallback(action, tag, str(text));
}

std::string ZQUtils::callaction_retstr(int action, const char* text) {
    PlatformShell* shell = PlatformShell::current();
    if (!shell) return {};
    return shell->actionRetString(action, str(text));
}

// ----- answers from the shell (any thread) ----------------------------------------------------------

void ZQUtils::cppcallback(int value, const char* text, int action) {
    auto& queue = eng::GameThreadQueue::instance();
    // The value is tested before the action, so 15 means texture clean-up whatever action number
    // comes with it.
    if (value == 15) {
        queue.post([] { eng::TextureCache::getInstance()->removeUnusedTextures(); });
        return;
    }
    // The text is copied at once, since the shell's pointer need not outlive this call while the
    // posted work runs later.
    std::string answer = str(text);
    if (action == 56) {
        const size_t comma = answer.find(',');
        // Splits at the first comma: "score,10,20" posts "score" carrying "10,20". A text without
        // a comma, or with nothing before it, posts nothing.
        if (comma != std::string::npos && comma > 0) {
            std::string name = answer.substr(0, comma);
            std::string carried = answer.substr(comma + 1);
            queue.post([name = std::move(name), carried = std::move(carried)] {
                eng::NotificationCenter::instance().postNotification(name, ZQString::create(carried));
            });
        }
        return;
    }
    if (action == 54 || action == 55 || action == 76) {
        queue.post([action] { ZQUtils::handleActionCallback(action); });
        return;
    }
    PendingSlot& slot = pending();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Answers to showMessage end here, as it registers an empty callback.
    if (!slot.callback.isSet()) {
        eng::log(kTag, "%s: %s %d", "cppcallback", "no receiver for the answer of action", action);
        return;
    }
    slot.value = value;
    slot.action = action;
    slot.text = std::move(answer);
    slot.hasAnswer = true;
    // Scheduling touches the scheduler, so it is done on the game thread, before the next frame's timers.
    queue.post([] { startDeliveryTimer(); });
}

// Moves the waiting answer out of the slot under the lock and calls the receiver after the lock is
// released. Does nothing when no answer is waiting, for example after resetBridgeState.
void ZQUtils::deliverPendingAnswer() {
    ZQCallback callback;
    eng::RefPtr<eng::Ref> hold;
    int value = 0;
    std::string text;
    {
        PendingSlot& slot = pending();
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.hasAnswer) return;
        slot.hasAnswer = false;
        callback = std::move(slot.callback);
        // A moved-from callback has no promised state, so an empty one is assigned to make isSet()
        // dependable for the next answer.
        slot.callback = ZQCallback();
        hold = std::move(slot.hold);
        value = slot.value;
        text = std::move(slot.text);
        slot.text.clear();
    }
    // The mutex is free by now, so the receiver may start another request, which locks the same
    // slot. The local hold keeps the target alive until this call is over.
    callback(value, text.c_str());
}

std::string ZQUtils::javaActionRetString(int /*query*/) { return {}; }

// Drops the waiting receiver and its answer and forgets the cached shell answers, so the next
// queries ask again. A delivery already scheduled then finds hasAnswer false and returns. The
// timer object is kept for reuse.
void ZQUtils::resetBridgeState() {
    {
        PendingSlot& slot = pending();
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.callback = ZQCallback();
        slot.hold.reset();
        slot.hasAnswer = false;
        slot.text.clear();
    }
    BridgeState& s = state();
    s.adsDisabled = false;
    s.chartboostCount = 0;
    s.playButtonPressed = false;
    s.keptAnswers.clear();
    s.deviceFacts.clear();
}

// ----- wrappers -------------------------------------------------------------------------------------

void ZQUtils::setAdsDisabled(bool disabled) { state().adsDisabled = disabled; }
bool ZQUtils::isAdsDisabled() { return state().adsDisabled; }

void ZQUtils::openURL(const char* url) { callaction_void(1, url); }

void ZQUtils::sendEMail(const char* to, const char* subject, const char* body, const char* attachment) {
    // Four fields are sent even when some arguments are null: a missing attachment leaves the text
    // ending in "|".
    callaction_void(2, (str(to) + "|" + str(subject) + "|" + str(body) + "|" + str(attachment)).c_str());
}

void ZQUtils::showMessageYesNo(const char* message, int tag, const ZQCallback& callback) {
    callaction_void_callback(3, tag, message, callback);
}

// Takes the callback route with tag -1 and an empty callback, since no one waits for the answer.
void ZQUtils::showMessage(const char* message) { callaction_void_callback(7, -1, message, ZQCallback()); }

void ZQUtils::facebookUploadPhoto(const char* photoPath, const char* text, const char* appId) {
    _facebookUploadPhoto(photoPath, text, appId);
}

void ZQUtils::_facebookUploadPhoto(const char* photoPath, const char* text, const char* appId) {
    callaction_void(8, (str(appId) + "|" + str(photoPath) + "|" + str(text)).c_str());
}

// Converts design coordinates to runtime pixels and sends kind, x, y, width, height, ad unit and
// the two offsets in that order. Sizes of zero or less also pass unconverted, so x = -1 and w = 0
// arrive as -1 and 0.
void ZQUtils::showAds(const char* adUnit, char kind, float x, float y, float w, float h, ZQAlignment alignment,
                      eng::Point offset) {
    if (isAdsDisabled()) return;
    // Negative positions are the shell's special placements and pass as they are.
    const int px = x >= 0 ? design2RuntimeX(x, alignment) : static_cast<int>(x);
    const int py = y >= 0 ? design2RuntimeY(y, alignment) : static_cast<int>(y);
    const int pw = w > 0 ? design2RuntimeW(w) : static_cast<int>(w);
    const int ph = h > 0 ? design2RuntimeH(h) : static_cast<int>(h);
    callaction_void(12, format("%c,%d,%d,%d,%d,%s,%d,%d", kind, px, py, pw, ph, str(adUnit).c_str(),
                               design2RuntimeW(offset.x), design2RuntimeH(offset.y))
                            .c_str());
}

// Sent even while ads are disabled, unlike showAds, so an ad already on screen can still be taken
// down.
void ZQUtils::hideAds() { callaction_void(13, ""); }

void ZQUtils::showMoreGameButton(float x, float y, float w, float h, const char* key, const char* link,
                                 ZQAlignment alignment, char kind) {
    const int px = x >= 0 ? design2RuntimeX(x, alignment) : static_cast<int>(x);
    const int py = y >= 0 ? design2RuntimeY(y, alignment) : static_cast<int>(y);
    // The key and link are appended after the numbers as plain strings, so their length and any
    // "%" in them do not matter to format. Width and height are converted here whatever their
    // sign.
    std::string text = format("%d,%d,%d,%d,%c", px, py, design2RuntimeW(w), design2RuntimeH(h), kind);
    text += "," + str(key) + "," + str(link);
    callaction_void(19, text.c_str());
}

void ZQUtils::hideMoreGameButton() { callaction_void(20, ""); }

void ZQUtils::updateMoreGameData(const char* text, bool on, const char* key) {
    callaction_void(21, (str(text) + "," + flag(on) + "," + str(key)).c_str());
}

void ZQUtils::checkRatingOnStartup(const char* title, const char* message, const char* link, bool on) {
    callaction_void(22, (str(title) + "," + str(message) + "," + str(link) + "," + flag(on)).c_str());
}

void ZQUtils::promptForRating(const char* title, const char* message, const char* link, bool on) {
    callaction_void(23, (str(title) + "," + str(message) + "," + str(link) + "," + flag(on)).c_str());
}

void ZQUtils::setMoreGameFolder(const char* folder) { callaction_void(24, folder); }

void ZQUtils::showMoreGameDialog(const char* a, const char* b) {
    callaction_void(25, (str(a) + "," + str(b)).c_str());
}

void ZQUtils::showAwardDialog(const char* a, const char* b) { callaction_void(29, (str(a) + "|" + str(b)).c_str()); }

void ZQUtils::showForParentDialog(const char* a, const char* b) {
    callaction_void(63, (str(a) + "|" + str(b)).c_str());
}

void ZQUtils::showARCamera(int tag, const char* text, bool b1, bool b2, bool b3, bool b4, const ZQCallback& callback,
                           bool b5, const char* extra) {
    // Joins the text, the five flags and the extra text with "|". The flag b5 follows the callback
    // in the signature but is sent directly after b4, as in "text|1|0|0|1|0|extra".
    std::string arg = str(text);
    for (bool b : {b1, b2, b3, b4, b5}) arg += std::string("|") + flag(b);
    arg += "|" + str(extra);
    callaction_void_callback(30, tag, arg.c_str(), callback);
}

void ZQUtils::showChartboost() { callaction_void(31, ""); }

void ZQUtils::showChartboost(int location) { callaction_void(31, std::to_string(location).c_str()); }

// Counts calls and shows on every n-th one: with every = 3, calls one and two only count, and call
// three shows and sets the count back to 0. Either force or always shows at once and resets the
// count too. Startup, resume and play button share this counter.
void ZQUtils::showChartboost(int every, bool force, bool always, int location) {
    int& count = state().chartboostCount;
    ++count;
    if (count >= every || force || always) {
        showChartboost(location);
        count = 0;
    }
}

void ZQUtils::showChartboostOnAppStartup(bool skip, bool force, bool always, int every) {
    if (skip) return;
    showChartboost(every, force, always, 1);
}

void ZQUtils::showChartboostOnAppResume(bool force, bool always, int every) { showChartboost(every, force, always, 2); }

void ZQUtils::showChartboostOnPlayButton(bool /*ignored*/, bool force, bool always, int every) {
    // A refused click leaves before any flag changes, so it does not use up the first press.
    if (!canClick("playClick", 3000)) return;
    auto& defaults = eng::UserDefaults::instance();
    const bool firstPlay = defaults.getBool("isFirstPlay", true);
    const bool firstPressOfRun = !state().playButtonPressed;
    state().playButtonPressed = true;
    // Counts towards an ad only on the first press of a run, and not during the first play ever.
    // In the first run press one clears isFirstPlay and press two is no longer the first of the
    // run, so the earliest chance is press one of the next run.
    if (!firstPlay && firstPressOfRun) showChartboost(every, force, always, 1);
    if (firstPlay) {
        defaults.setBool("isFirstPlay", false);
        defaults.flush();
    }
}

void ZQUtils::prepareAdsFullScreen(const char* adUnit) {
    if (isAdsDisabled()) return;
    callaction_void(41, adUnit);
}

void ZQUtils::showAdsFullScreen() {
    if (isAdsDisabled()) return;
    callaction_void(42, "");
}

void ZQUtils::umengEventList(const char* event, std::initializer_list<const char*> args) {
    std::string text = str(event);
    for (const char* arg : args) {
        // The list ends at the first null: {"a", nullptr, "b"} adds just ",a". This also lets
        // umengEvent1 take a null argument and send the bare event.
        if (!arg) break;
        text += ",";
        text += arg;
    }
    callaction_void(43, text.c_str());
}

void ZQUtils::umengEvent0(const char* event) { umengEventList(event, {}); }

void ZQUtils::umengEvent1(const char* event, const char* arg) { umengEventList(event, {arg}); }

void ZQUtils::talkingStartRecord(float first, float second, float third, bool on, float fourth, int tag,
                                 const ZQCallback& callback) {
    // "%f" writes six decimals, so 1.5 is sent as "1.500000".
    const std::string text =
        format("%f,%f,%f,%c,%f", static_cast<double>(first), static_cast<double>(second),
               static_cast<double>(third), on ? '1' : '0', static_cast<double>(fourth));
    callaction_void_callback(45, tag, text.c_str(), callback);
}

void ZQUtils::talkingStopRecord() { callaction_void(46, ""); }

void ZQUtils::talkingStartPlayLast(float value, int tag, const ZQCallback& callback) {
    callaction_void_callback(47, tag, format("%f", static_cast<double>(value)).c_str(), callback);
}

void ZQUtils::talkingStopPlaying(bool on) { callaction_void(48, flag(on)); }

void ZQUtils::clearAllLocalNotifications() { callaction_void(49, ""); }

void ZQUtils::addLocalNotification(const char* message, float seconds, bool on, const char* extra) {
    // For "Hi", 60, true and a null extra the text is "Hi|60.000000|1|". The message is joined as
    // a string, outside format.
    const std::string text =
        str(message) + "|" + format("%f", static_cast<double>(seconds)) + "|" + flag(on) + "|" + str(extra);
    callaction_void(50, text.c_str());
}

// ----- queries --------------------------------------------------------------------------------------

bool ZQUtils::backPressed() { return callaction_retstr(32, "").rfind('1', 0) == 0; }
std::string ZQUtils::getDeviceType() { return keptAnswer(33); }
std::string ZQUtils::getPlatformStoreName() { return keptAnswer(78); }
bool ZQUtils::isAdsVisible() { return callaction_retstr(36, "") == "Y"; }
bool ZQUtils::isAdsReallyVisible() { return callaction_retstr(57, "") == "Y"; }
bool ZQUtils::isNetworkAvailable() { return callaction_retstr(64, "") == "Y"; }
// Anything but "0" means enabled, including the empty answer given when there is no shell. The "Y"
// queries above read that same empty answer as no.
bool ZQUtils::isMoreGameEnabled() { return callaction_retstr(79, "") != "0"; }
std::string ZQUtils::getTemporaryFolderPath() { return callaction_retstr(40, ""); }

eng::Size ZQUtils::getAdsSize(char kind) {
    // The kind is a single character, so it gets a terminator here to become a C string.
    const char text[2] = {kind, '\0'};
    const std::string answer = callaction_retstr(102, text);
    float w = 0, h = 0;
    parsePositionCString(answer.c_str(), &w, &h);
    // The shell's numbers are cut to whole pixels before they are converted back to design units.
    return {runtime2DesignW(static_cast<float>(static_cast<int>(w))),
            runtime2DesignH(static_cast<float>(static_cast<int>(h)))};
}

bool ZQUtils::isIPhone5() { return deviceFact(kIPhone5); }
bool ZQUtils::isSmallScreen() { return deviceFact(kSmallScreen); }
bool ZQUtils::isLowPerformanceDevice() { return deviceFact(kLowPerformance); }
bool ZQUtils::isIosLowPerformanceDevice() { return deviceFact(kIosLowPerformance); }

// ----- first run ------------------------------------------------------------------------------------

void ZQUtils::start() {
    auto& defaults = eng::UserDefaults::instance();
    if (defaults.getBool("_firstRun2", true)) {
        defaults.setBool("_firstRun2", false);
    } else {
        defaults.setBool("_firstRun", false);
    }
    defaults.flush();
}

bool ZQUtils::isFirstRunAfterInstall() { return eng::UserDefaults::instance().getBool("_firstRun", true); }
