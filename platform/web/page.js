// Starts the game on this page: the canvas letterboxed to the window, the loading indicator,
// the settings block and an optional input script (?script=NAME, a file beside the page).
(function () {
  "use strict";
  var W = 320, H = 568;
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var progress = document.getElementById("progress");
  var statusText = document.getElementById("status");

  var strip = document.getElementById("banner-strip");
  var stageBox = document.getElementById("stage");
  // While the strip shows, it lies right below the game and as wide, as on the desktop: the
  // two together are letterboxed into the window.
  function fit() {
    var below = strip.hidden ? 0 : strip.offsetHeight;
    var h = Math.floor(Math.min(window.innerHeight - below, window.innerWidth * H / W));
    var w = Math.floor(h * W / H);
    var gap = Math.max(0, Math.floor((window.innerHeight - h - below) / 2));
    canvas.style.height = h + "px";
    canvas.style.width = w + "px";
    stageBox.style.top = below ? gap + "px" : "";
    stageBox.style.bottom = below ? gap + below + "px" : "";
    strip.style.bottom = gap + "px";
    strip.style.left = strip.style.right = Math.floor((window.innerWidth - w) / 2) + "px";
    return h;
  }
  // The drawing size is fixed at start (the game picks its picture set from it); later
  // resizes only scale the canvas. At least 640 pixels high: the page ships only the pictures
  // the game picks from that height on. The game draws at the device's pixels, so that its text
  // is rendered at the size it is seen, up to a phone's 1080x1920: each frame fills every pixel
  // several times over, and a ratio-3 phone's 1290x2290 would be 42 % more of them.
  var MAX_PIXELS_HIGH = 1920;
  var cssHeight = fit();
  var pixelsHigh = Math.max(640, Math.min(MAX_PIXELS_HIGH,
                                          Math.round(cssHeight * (window.devicePixelRatio || 1))));
  var pixelsWide = Math.round(pixelsHigh * W / H);
  window.addEventListener("resize", fit);

  var args = ["--data-dir", "/save", "--trace", "/dev/stdout",
              "--frame-size", pixelsWide + "x" + pixelsHigh];
  // Only a plain file name beside the page: no folders, no other site.
  var script = new URLSearchParams(window.location.search).get("script");
  if (script !== null && !/^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$/.test(script)) {
    console.warn("skyvolt: script name refused");
    script = null;
  }
  if (script) args.push("--script", "/input/" + script);
  // A recorded run starts on its stage, as the headless runtime's --stage does.
  var STAGES = 20;
  var stage = new URLSearchParams(window.location.search).get("stage");
  var stageRefused = stage !== null && !(/^[0-9]{1,2}$/.test(stage) && +stage >= 1 && +stage <= STAGES);
  if (stage !== null && !stageRefused) args.push("--stage", stage);

  var failed = false, blocked = false;
  function fail(text) {
    failed = true;
    loading.hidden = false;
    progress.hidden = true;
    takeover.hidden = true;
    statusText.textContent = text;
  }
  // The overlay with a message and, if given, one button: while another tab plays.
  var takeover = document.getElementById("takeover");
  function block(text, button, onClick) {
    blocked = true;
    loading.hidden = false;
    progress.hidden = true;
    statusText.textContent = text;
    takeover.hidden = !button;
    takeover.textContent = button || "";
    takeover.onclick = button ? function () { takeover.hidden = true; onClick(); } : null;
  }
  function unblock() {
    blocked = false;
    takeover.hidden = true;
    progress.hidden = false;
    statusText.textContent = "読み込み中…";
  }
  // A short line over the game that goes away by itself, or stays while `keep` (until the next
  // line); an empty one takes it away. At the top of the page, or with `held` (the player waits
  // on the help for the later files) over the help's own "tap to start" line (design y 12-42),
  // which it stands for meanwhile, covering none of the help's cards.
  var noticeBox = document.getElementById("notice");
  var noticeTimer = 0, noticeHeld = false;
  function placeNotice() {
    var r = canvas.getBoundingClientRect(), box = noticeBox.style;
    box.top = noticeHeld ? r.top + r.height * (568 - 27) / 568 + "px" : "";
    box.transform = noticeHeld ? "translate(-50%, -50%)" : "";
    box.maxWidth = noticeHeld ? Math.max(120, r.width - 16) + "px" : "";
    box.minWidth = noticeHeld ? Math.round(r.width * 0.68) + "px" : "";
    // The longest line (26 characters) stays on one line.
    box.fontSize = noticeHeld ? Math.min(14, r.width / 30) + "px" : "";
  }
  function notice(text, keep, held) {
    clearTimeout(noticeTimer);
    noticeBox.textContent = text;
    noticeBox.hidden = !text;
    noticeHeld = !!held;
    placeNotice();
    if (text && !keep) noticeTimer = setTimeout(function () { noticeBox.hidden = true; }, 6000);
  }
  window.addEventListener("resize", placeNotice);

  window.Module = {
    canvas: canvas,
    arguments: args,
    skyvoltSettings: document.getElementById("skyvolt-settings").textContent,
    skyvoltScript: script,
    // A recorded run plays frame by frame from the start: it has all its files before main.
    // So has a page the offline copy answers (a returning player, whose first screen is the
    // title): its files are on this machine.
    skyvoltWholeFirst: !!script || (stage !== null && !stageRefused) ||
                       !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    skyvoltPage: {notice: notice, block: block, unblock: unblock, layout: fit},
    setStatus: function (text) {
      if (failed || blocked) return; // the message stays
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        progress.value = Number(m[1]) / Number(m[2]);
        statusText.textContent = "読み込み中… " + Math.round(progress.value * 100) + "%";
      } else if (!text) {
        loading.hidden = true;
      }
    },
    skyvoltFailed: function () { fail("ゲームを始められませんでした。"); },
    onAbort: function () { fail("ゲームが止まりました。ページを読み込み直してください。"); }
  };
  // A stage the game does not have would open an empty field with no goal.
  if (stageRefused) {
    Module.noInitialRun = true;
    fail("ステージ「" + stage + "」はありません。1 から " + STAGES + " までです。");
  }
  // Browsers keep sound off until the player touches the page, and count only the end of a
  // touch (not its start) as that touch: SDL resumes its sound on touchstart, which is refused,
  // so the page resumes it on the events that do count, until it runs.
  // One touch sends several of them before the first resume has answered: said once.
  var soundOn = false;
  function resumeSound() {
    var sdl = window.Module && Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (!ctx || soundOn || Module.skyvoltHandedOver) return;
    function running() {
      if (ctx.state !== "running" || soundOn) return;
      soundOn = true;
      console.log("skyvolt: sound on");
      ["touchend", "pointerup", "mouseup", "keydown"].forEach(function (t) {
        document.removeEventListener(t, resumeSound, true);
      });
    }
    if (ctx.state === "running") running();
    else ctx.resume().then(running, function () {});
  }
  ["touchend", "pointerup", "mouseup", "keydown"].forEach(function (t) {
    document.addEventListener(t, resumeSound, true);
  });
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    fail("画面が失われました。ページを読み込み直してください。");
  });
})();
