// Runtimes: the command line, input scripts, the headless and desktop frame loops.
#pragma once
#include "eng/Events.h"
#include "eng/Types.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Application;
class Renderer;
class View;

/// On the desktop the Left and Right arrow keys and a game controller's stick or d-pad hold a
/// finger on the screen at `left` or `right` (design pixels), but only while `active` says so.
struct ThumbControls {
    std::function<bool()> active; // null: never
    Vec2 left, right;
};

/// The desktop window's strip below the game area, a banner of the game's own: pictures (asset
/// file names) side by side on a colour. Headless runs have none.
struct BottomStrip {
    std::vector<std::string> pictures;
    Color4B colour{0, 0, 0, 255};
    float height = 50; // design pixels
};

/// Shows or hides the bottom strip (the desktop host's extra views).
void showBottomStrip(bool shown);
bool isBottomStripShown();

struct RunOptions {
    bool headless = false;
    bool noDraw = false;
    // --help or --version: the program answers and runs nothing.
    bool help = false;
    bool version = false;
    long frames = -1; // -1: no limit
    int stage = 0;    // 0: the usual first screen
    /// Set before parsing: --stage takes 1 to this (0: any positive number).
    int stageCount = 0;
    std::string script, trace, dataDir;
    int frameW = 640, frameH = 1136;
    bool frameSizeGiven = false;
    std::vector<std::pair<std::string, std::string>> sets;
    /// An asset read into memory as the HTTPS trust store (phones: libcurl cannot see the
    /// system's); empty: the system store.
    std::string caBundleAsset;
    // Set by the program, not the command line.
    /// The settings in ini form, read in place of the data folder's settings.ini (a page's own).
    std::optional<std::string> settingsIni;
    std::string windowTitle = "skyvolt";
    std::string windowIcon; // a picture under the asset root; none when empty
    ThumbControls thumbs;
    BottomStrip strip;
};

/// A headless run with neither --frames nor a quit line ends this many frames after its last
/// script line (or after this many frames with no script).
constexpr long kHeadlessGraceFrames = 600;

/// The usage line, with what bounds a headless run.
extern const char* const kUsage;

/// False with a message naming the option when the command line is bad.
bool parseCommandLine(int argc, char** argv, RunOptions& out, std::string& error);

struct ScriptCommand {
    enum class Verb {
        Down,
        Move,
        Up,
        Tap,
        Key,
        Screenshot,
        Dump,
        Background,
        Foreground,
        DeviceReset,
        LowMemory,
        Quit
    };
    long frame = 0;
    Verb verb = Verb::Quit;
    int id = 0;
    float x = 0, y = 0;
    int code = 0;
    std::string path;
    int line = 0;
};

/// The largest script file and settings.ini read; anything larger is refused.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
constexpr size_t kMaxSettingsBytes = 64 * 1024;

/// The last frame a script line may name (over a year at 60 frames a second): a run's frame
/// bound, a line's frame plus the grace, always fits.
constexpr long kMaxScriptFrame = 2147483647;

/// False with a message naming the line when the script is malformed.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

/// An engine with no window and no audio device, drawing into a software target of the frame
/// size, stepping 1/60 s per frame. One per process at a time (tests make one per case).
class HeadlessEngine {
  public:
    explicit HeadlessEngine(Size frame = Size(640, 1136), bool draw = true);
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;
    /// Runs n frames.
    void frames(int n = 1);
    /// Sends one touch event (several touches for a multi-touch event), design pixels.
    void touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& touches);
    void touch(TouchPhase phase, int id, Vec2 p) { touches(phase, {{id, p}}); }
    /// Down now, up after one frame.
    void tap(Vec2 p);
    /// Pressed and released.
    void key(int code);
    /// PNG of the frame as drawn now; false on failure.
    bool screenshot(const std::string& path);
    /// The running scene's node tree as JSON.
    std::string dump() const;
    View* view() const;
    Renderer* renderer() const;
    void setDraw(bool d) { draw_ = d; }
    /// On by default: each frame ends once the requests and decodings started so far are
    /// answered. Off, frames run on regardless, as on a device.
    void setWaitForAnswers(bool on) { waitForAnswers_ = on; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool draw_;
    bool waitForAnswers_ = true;
};

/// Runs the game: headless (deterministic frames), in a window (real time), or in a page. The
/// script, the settings and the trace are read first, alike on every platform: when one is
/// refused the game does not start and the status is 2. Returns the process exit status; a
/// page's returns once the browser runs the frames, and `app` must outlive it.
int runGame(const RunOptions& options, Application& app);

} // namespace eng
