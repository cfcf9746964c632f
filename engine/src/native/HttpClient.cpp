// The client as the game holds it: one instance, its start and end, and its settings.
#include "native/HttpWorker.h"

#include <utility>

namespace eng {

namespace {
HttpClient* g_client = nullptr; // set and cleared on the main thread only
std::mutex g_clientGoing;       // held while g_client is cleared, and by warmUpIfAny
} // namespace

// The first call also starts the worker, through the constructor. After destroyInstance() the next
// call makes a new client.
HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

HttpClient* HttpClient::existing() {
    return g_client;
}

void HttpClient::destroyInstance() {
    HttpClient* going = nullptr;
    {
        std::lock_guard<std::mutex> lk(g_clientGoing);
        going = std::exchange(g_client, nullptr);
    }
    // Deleted with the lock released, because the destructor waits for the worker; a warmUpIfAny()
    // arriving meanwhile finds null and returns at once.
    delete going;
}

void HttpClient::warmUpIfAny(std::function<void()> then) {
    // Held throughout warmUp(), so the client cannot be deleted under it. With no client, the
    // function passed in is dropped uncalled.
    std::lock_guard<std::mutex> lk(g_clientGoing);
    if (g_client) g_client->warmUp(std::move(then));
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    impl_->thread = std::make_unique<Jobs>("sv-http");
    impl_->thread->post([this](const std::atomic<bool>&) { impl_->work(); });
}

void HttpClient::warmUp(std::function<void()> then) {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->warm = true;
        // There is room for one function: a later call replaces one not yet taken up.
        impl_->afterLoad = std::move(then);
    }
    impl_->wake();
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->quit = true;
        for (HttpJob* j : impl_->active) j->cancelled = true;
    }
    impl_->wake();
    // The thread must end before the lists are walked, since the walk takes no lock. Jobs still in
    // them are freed without running their callbacks.
    impl_->thread.reset();
    for (auto* list : {&impl_->queue, &impl_->done})
        for (HttpJob* j : *list) {
            j->response->release();
            delete j;
        }
}

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->connectTimeout = connectSeconds;
    impl_->totalTimeout = totalSeconds;
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->caFile = path;
}

// Affects requests sent from now on: send() answers them with the error "offline", while those
// already queued stay queued.
void HttpClient::setOffline(bool offline) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->offline = offline;
}

void HttpClient::setCaBlob(std::string pem) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->caBlob = std::move(pem);
}

} // namespace eng
