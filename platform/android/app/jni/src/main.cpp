// The phone's entry. SDL's activity starts the app's thread and calls this (SDL.h names it
// SDL_main); it runs the same launch as the desktop, with the JNI host and the shipped CA bundle.
#include "Launch.h"
#include "eng/JniHost.h"
#include "eng/Log.h"
#include <SDL.h>
#include <SDL_system.h>

int main(int, char**) {
    // The back key belongs to the game (pause, back, quit on the title), not to the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    eng::RunOptions options;
    // libcurl cannot see the phone's own trust store.
    options.caBundleAsset = "cacert.pem";
    std::unique_ptr<eng::Host> host;
    JavaVM* vm = nullptr;
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (env && env->GetJavaVM(&vm) == JNI_OK && vm)
        host = std::make_unique<eng::jni::JniHost>(vm);
    else
        eng::log("JNI: no VM, host calls do nothing");
    // Assets are read through SDL from the APK: their root is the package's asset root.
    return launchGame(options, "", std::move(host));
}
