#include "eng/Application.h"

namespace eng {

namespace {
Application* g_app = nullptr;
SurfaceAttributes g_attrs;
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
void Application::setSurfaceAttributes(const SurfaceAttributes& a) {
    g_attrs = a;
}
SurfaceAttributes Application::getSurfaceAttributes() {
    return g_attrs;
}

} // namespace eng
