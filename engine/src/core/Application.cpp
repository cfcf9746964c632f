/*
 * Remembers the Application constructed last for getInstance, and forgets it when that same object
 * is destroyed.
 */
#include "eng/Application.h"

namespace eng {

namespace {
Application* g_app = nullptr;
} // namespace

Application::Application() {
    g_app = this;
}
Application::~Application() {
    if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() {
    return g_app;
}

} // namespace eng
