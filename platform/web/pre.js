// Runs inside the program before main: the save folder comes from IndexedDB before the launch
// sequence reads it, and the input script named by the page is fetched beside the page.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("skyvolt-save");
  FS.syncfs(true, function (err) {
    if (err) console.warn("skyvolt: the saved game could not be read: " + err);
    removeRunDependency("skyvolt-save");
  });
  var name = Module.skyvoltScript;
  if (name) {
    FS.mkdir("/input");
    addRunDependency("skyvolt-script");
    var load = Module.skyvoltFetchScript || function (n) {
      return fetch(n, {credentials: "same-origin"});
    };
    load(name).then(function (r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.text();
    }).then(function (text) {
      FS.writeFile("/input/" + name, text);
    }).catch(function (e) {
      console.warn("skyvolt: script " + name + ": " + e.message);
    }).finally(function () {
      removeRunDependency("skyvolt-script");
    });
  }
});
