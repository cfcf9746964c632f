// HTTP client: a small pool of transfers off the main loop, answers handed back on the main loop.
// The transfer machinery sits behind Impl, so that another platform can bring its own.
#pragma once
#include "eng/Ref.h"
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
  public:
    enum class Type { Get };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;
    /// Reads a body off the main loop: it runs on the transfer's thread once the whole body has
    /// come with a 2xx status, and what it returns comes with the answer (takeParsed). It must
    /// touch nothing but the body.
    using BodyParser = std::function<std::any(const std::vector<char>& body)>;
    static HttpRequest* create() { return new HttpRequest(); }
    void setRequestType(Type t) { type_ = t; }
    void setUrl(const std::string& u) { url_ = u; }
    const std::string& getUrl() const { return url_; }
    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getCallback() const { return callback_; }
    void setBodyParser(BodyParser p) { parser_ = std::move(p); }
    const BodyParser& getBodyParser() const { return parser_; }
    /// A node the answer will touch: kept alive until the answer has been handled.
    void setTarget(Ref* r) { target_.reset(r); }
    Ref* getTarget() const { return target_.get(); }

  private:
    HttpRequest() = default;
    Type type_ = Type::Get;
    std::string url_;
    Callback callback_;
    BodyParser parser_;
    RefPtr<Ref> target_;
};

class HttpResponse : public Ref {
  public:
    HttpRequest* getHttpRequest() const { return request_.get(); }
    /// Completed transfer with a 2xx status.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    const std::vector<char>* getResponseData() const { return &data_; }
    /// The body itself, moved out (no copy); getResponseData is empty after.
    std::vector<char> takeResponseData() { return std::move(data_); }
    const std::string& getErrorBuffer() const { return error_; }
    /// What the request's body parser made of the body, once; empty without a parser or a
    /// successful body.
    std::any takeParsed() { return std::move(parsed_); }

  private:
    friend class HttpClient;
    explicit HttpResponse(HttpRequest* r) : request_(r) {}
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
    std::any parsed_;
};

class HttpClient {
  public:
    /// Transfers under way at once; more requests wait their turn.
    static constexpr int kMaxTransfers = 6;
    static HttpClient* getInstance();
    /// The client if one was made, without making one.
    static HttpClient* existing();
    /// Cancels whatever is pending (never waits on the network) and frees the client.
    static void destroyInstance();
    /// Loads the network library now, off the main loop, ahead of the first request (a launch
    /// whose first screen goes to the network at once). Never waits. `then` runs on the worker
    /// once the library is loaded (or could not be), unless the client goes first.
    void warmUp(std::function<void()> then = {});
    /// warmUp on the client if there is one; safe from any thread, even while it is destroyed.
    static void warmUpIfAny(std::function<void()> then = {});
    /// Queues the request (one reference taken); its callback runs on the main loop.
    void send(HttpRequest* r);
    /// Main loop: runs the callbacks of the answers that have arrived.
    void dispatchResponses();
    /// Blocks until every request sent so far has an answer waiting (headless frames), or until
    /// `stop` says so (asked every few milliseconds: a signal must not wait on the network).
    void waitForAll(const std::function<bool()>& stop = {});
    /// Requests sent and not yet handed over.
    size_t pending() const;
    /// Drops the matching requests at once, whether waiting, under way or answered: their
    /// callbacks never run and their references are released. Main loop only.
    void cancelIf(const std::function<bool(const HttpRequest&)>& match);
    void cancelAll();
    void setTimeouts(long connectSeconds, long totalSeconds);
    /// Extra CA bundle (tests with a local HTTPS server).
    void setCaFile(const std::string& path);
    /// The trust store itself, PEM in memory, in place of the system's (a phone's libcurl cannot
    /// see the system store, so the app ships one in its assets). Empty: none.
    void setCaBlob(std::string pem);
    /// Offline, every request fails at once without touching the network (tools, fuzzing).
    void setOffline(bool offline);
    void setSendObserver(std::function<void(const std::string&)> fn) { observer_ = std::move(fn); }

  private:
    struct Impl;
    HttpClient();
    ~HttpClient();
    std::unique_ptr<Impl> impl_;
    std::function<void(const std::string&)> observer_;
};

} // namespace eng
