/*
 * Sends real requests through the shared HttpClient to servers on this machine and checks what
 * comes back, when and on which thread. Transfers run off the main loop, and their answers are
 * handed over by a later frame. In the plain fixture a headless frame waits for answers, so tests
 * can count frames; the pool and idle fixtures turn that wait off and run frames against a
 * deadline. Because the client is shared, a test that changes its timeouts or CA file has to put
 * them back.
 */
#include "EngineTest.h"
#include "HangingLookup.h"
#include "LocalHttpServer.h"
#include "LocalHttpsServer.h"
#include "StallingServer.h"
#include <atomic>
#include <chrono>
#include <libdeflate.h>
#include <thread>

using namespace eng;
using testing_support::LocalHttpServer;

class HttpTest : public EngineTest {
  protected:
    // Filled in by the response callback through a reference, so it must live until its request is
    // answered or cancelled. The count of calls tells a request never answered (0) from one
    // answered twice (2), which a flag could not.
    struct Answer {
        bool ok = false;
        long code = 0;
        std::string body;
        std::thread::id thread;
        int calls = 0;
    };
    void get(const std::string& url, Answer& a) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setResponseCallback([&a](HttpClient*, HttpResponse* resp) {
            a.ok = resp->isSucceed();
            a.code = resp->getResponseCode();
            a.body.assign(resp->getResponseData()->begin(), resp->getResponseData()->end());
            a.thread = std::this_thread::get_id();
            ++a.calls;
        });
        HttpClient::getInstance()->send(r);
        // Gives up only the reference from create. The answer comes frames later, so the client
        // has to hold the request itself from send onwards.
        r->release();
    }
    LocalHttpServer server;
};

TEST_F(HttpTest, AnswersArriveOnTheMainLoopOnTheFrameAfterTheyComplete) {
    server.set("/list.txt", {200, "a b c\n"});
    Answer a;
    get(server.url("/list.txt"), a);
    EXPECT_EQ(a.calls, 0) << "never inside send";
    frames(1); // the headless frame waits for the answer at its end...
    frames(1); // ...and hands it over in the next
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.body, "a b c\n");
    EXPECT_EQ(a.thread, std::this_thread::get_id());
}

TEST_F(HttpTest, ErrorStatusAndRefusedConnectionAreFailures) {
    server.set("/gone", {404, "no"});
    // Two kinds of failure: a server that answers with an error status, which still reports its
    // code, and a port where nothing listens, which gives no status to check.
    Answer notFound, refused;
    get(server.url("/gone"), notFound);
    get("http://127.0.0.1:1/nothing", refused);
    frames(3);
    EXPECT_EQ(notFound.calls, 1);
    EXPECT_FALSE(notFound.ok);
    EXPECT_EQ(notFound.code, 404);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.ok);
}

// A body's reading is done on the transfer's thread and comes with the answer, on the same frame
// as an answer without one; an error page is not read.
TEST_F(HttpTest, BodyParserRunsOffTheMainLoopAndItsReadingComesWithTheAnswer) {
    server.set("/list.txt", {200, "a b c\n"});
    server.set("/gone", {404, "no"});
    // The parser writes its fields on the transfer's thread and the test reads them on the main
    // one without a lock. That works because they are read only after the callback has run, and
    // parsing comes before the callback.
    struct Read {
        std::thread::id parsedOn;
        int parses = 0, calls = 0;
        std::string reading;
    };
    auto send = [](const std::string& url, Read& r) {
        HttpRequest* req = HttpRequest::create();
        req->setUrl(url);
        req->setBodyParser([&r](const std::vector<char>& body) -> std::any {
            r.parsedOn = std::this_thread::get_id();
            ++r.parses;
            return std::string(body.begin(), body.end()) + "read";
        });
        req->setResponseCallback([&r](HttpClient*, HttpResponse* resp) {
            ++r.calls;
            std::any parsed = resp->takeParsed();
            // The pointer form of any_cast gives null instead of throwing when no parser ran, so
            // the reading stays blank for the error page.
            if (auto* s = std::any_cast<std::string>(&parsed)) r.reading = *s;
        });
        HttpClient::getInstance()->send(req);
        req->release();
    };
    Read list, gone;
    send(server.url("/list.txt"), list);
    send(server.url("/gone"), gone);
    frames(1);
    EXPECT_EQ(list.calls, 0);
    frames(1);
    EXPECT_EQ(list.calls, 1);
    EXPECT_EQ(list.reading, "a b c\nread");
    EXPECT_EQ(list.parses, 1);
    EXPECT_NE(list.parsedOn, std::this_thread::get_id());
    EXPECT_EQ(gone.calls, 1);
    EXPECT_EQ(gone.parses, 0) << "an error page was read";
    EXPECT_TRUE(gone.reading.empty());
}

// A list sent with Content-Encoding gzip or deflate came out blank on the desktop while the page
// showed it: the body is decoded, under the same 8 MiB cap on what it decodes to.
TEST_F(HttpTest, CompressedBodiesAreDecodedUnderTheCapOnDecodedBytes) {
    enum class Enc { Gzip, Deflate };
    auto compress = [](const std::string& in, Enc enc) {
        libdeflate_compressor* c = libdeflate_alloc_compressor(9);
        // The spare 1024 bytes leave room for headers on input too short to shrink. libdeflate
        // returns 0 when the output does not fit, which would leave an empty body and stop the
        // test at the check in the loop below.
        std::string out(in.size() + 1024, '\0');
        // HTTP's "deflate" coding means the zlib wrapping, not a bare deflate stream, hence the
        // zlib call for that case.
        size_t n = enc == Enc::Gzip
                       ? libdeflate_gzip_compress(c, in.data(), in.size(), out.data(), out.size())
                       : libdeflate_zlib_compress(c, in.data(), in.size(), out.data(), out.size());
        libdeflate_free_compressor(c);
        out.resize(n);
        return out;
    };
    const std::string list = "alpha http://a/x.png https://s/a t 0 1\n";
    const std::string bomb(9 * 1024 * 1024, '\0'); // past the cap; some 9 KiB on the wire
    struct Case {
        const char* name;
        std::string body, encoding;
        bool ok;
        std::string decoded;
    };
    const Case cases[] = {
        {"gzip", compress(list, Enc::Gzip), "gzip", true, list},
        {"deflate", compress(list, Enc::Deflate), "deflate", true, list},
        {"plain", list, "", true, list},
        {"gzip bomb", compress(bomb, Enc::Gzip), "gzip", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.body.empty());
        const std::string path = std::string("/") + c.name;
        // The extra header is a whole line with its own line ending; the plain case passes none,
        // so the body must come through untouched.
        server.set(path, {200, c.body, 0,
                          c.encoding.empty() ? "" : "Content-Encoding: " + c.encoding + "\r\n"});
        Answer a;
        get(server.url(path), a);
        frames(2);
        ASSERT_EQ(a.calls, 1);
        EXPECT_EQ(a.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(a.body, c.decoded);
        }
        // Checked for the failing case too: a body cut off at the cap may leave some bytes behind,
        // but never more than 8 MiB.
        EXPECT_LE(a.body.size(), 8u * 1024 * 1024);
    }
}

TEST_F(HttpTest, SlowServerIsCutOffByTheTimeout) {
    server.set("/slow", {200, "late", 3000});
    HttpClient::getInstance()->setTimeouts(1, 1);
    Answer a;
    get(server.url("/slow"), a);
    frames(2);
    // Put back before the checks, or every later test in this process would run with one-second
    // limits.
    HttpClient::getInstance()->setTimeouts(10, 20);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ok);
}

// The path names a file that exists on an ordinary Unix system, so the failure comes from refusing
// the scheme and not from a missing file.
TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
    Answer a;
    get("file:///etc/passwd", a);
    frames(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.body.empty());
}

namespace {

using testing_support::LocalHttpsServer;
using testing_support::StallingServer;

// Frames as a device runs them: on regardless of answers.
class HttpPoolTest : public HttpTest {
  protected:
    void SetUp() override {
        HttpTest::SetUp();
        // With the wait on, a frame would sit at its end for a stalled transfer, and these tests
        // are about what goes on meanwhile.
        engine->setWaitForAnswers(false);
    }
    /// Runs frames until `done` holds or `seconds` have passed; false on time-out.
    template <class F> bool framesUntil(F done, double seconds = 5) {
        // The condition is tested before the clock, so one that already holds succeeds without
        // running a frame. The short sleep in the loop lets the transfer and server threads get on
        // between frames.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static double secondsOf(const std::function<void()>& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    StallingServer stall;
};

TEST_F(HttpPoolTest, StalledTransfersHoldNoOtherRequestAndCancelAtOnceUnanswered) {
    server.set("/list.txt", {200, "list"});
    Answer stalled[4], list;
    for (Answer& a : stalled) get(stall.url("/icon.png"), a);
    // Waiting for all four connections first matters: only then does the list's arrival prove that
    // it was not held behind them.
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 4; })) << "all four under way at once";
    get(server.url("/list.txt"), list);
    ASSERT_TRUE(framesUntil([&] { return list.calls == 1; })) << "held behind stalled icons";
    EXPECT_EQ(list.body, "list");

    HttpClient::getInstance()->cancelAll();
    // The count drops to zero inside the call, while the connections close a little later on the
    // transfer's side, so those get up to a second.
    EXPECT_EQ(HttpClient::getInstance()->pending(), 0u);
    EXPECT_TRUE(framesUntil([&] { return stall.open() == 0; }, 1)) << "connections still held";
    // Gives an answer that had slipped through the cancel two frames in which to show itself.
    frames(2);
    for (const Answer& a : stalled) EXPECT_EQ(a.calls, 0) << "a cancelled request was answered";
}

TEST_F(HttpPoolTest, ExitDropsStalledTransfersWithoutWaiting) {
    Answer stalled[4];
    for (Answer& a : stalled) get(stall.url("/icon.png"), a);
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 4; }));
    // A robustness bound, far from the 20 s the transfers would wait for.
    EXPECT_LT(secondsOf([] { HttpClient::destroyInstance(); }), 1.0);
    EXPECT_TRUE(framesUntil([&] { return stall.open() == 0; }, 1));
    for (const Answer& a : stalled) EXPECT_EQ(a.calls, 0);
}

// A lookup that hangs (a dead name server) is let go of with its transfer: neither a later
// request nor the exit waits for it, and the library it still runs in stays loaded.
TEST_F(HttpPoolTest, HangingLookupHoldsNoLaterRequestNorTheExit) {
    server.set("/list.txt", {200, "list"});
    Answer lost;
    get("http://icons.hang.test/a.png", lost);
    ASSERT_TRUE(skyvolt_wait_for_hanging_lookups(1, 5)) << "the lookup never started";
    HttpClient::getInstance()->cancelAll();
    Answer list;
    get(server.url("/list.txt"), list);
    ASSERT_TRUE(framesUntil([&] { return list.calls == 1; })) << "held behind the lookup";
    EXPECT_EQ(list.body, "list");
    // The first lookup is still hanging although its request was cancelled, so the list must have
    // been served beside it.
    EXPECT_EQ(skyvolt_hanging_lookups(), 1) << "answered only once the lookup had ended";
    // Past the idle grace, the library would have gone.
    for (int i = 0; i < 20; ++i)
        frames(1), std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The process's own memory map on Linux lists each loaded library by path, so a missing name
    // means it was unloaded.
    EXPECT_NE(testing_support::readText("/proc/self/maps").find("/libcurl"), std::string::npos)
        << "unloaded under a lookup thread";

    get("http://icons.hang.test/b.png", lost);
    // Waits for two because the first lookup has not ended; the new one adds to it.
    ASSERT_TRUE(skyvolt_wait_for_hanging_lookups(2, 5));
    HttpClient::destroyInstance();
    EXPECT_EQ(skyvolt_hanging_lookups(), 2) << "the exit waited for a lookup";
    // Both hanging requests share this Answer, so zero covers the cancelled one and the one
    // dropped at exit.
    EXPECT_EQ(lost.calls, 0);
    // The lookup threads end inside the library: it must still be there.
    skyvolt_release_hanging_lookups();
    for (int i = 0; i < 500 && skyvolt_hanging_lookups() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The count falls when a lookup returns, but its thread still has library code to run before
    // it ends; leaving at once could miss a crash there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(HttpPoolTest, LeavingAScreenCancelsTheTransfersOfItsNodesOnly) {
    server.set("/next.txt", {200, "next"});
    Node* old = Node::create();
    scene->addChild(old);
    Answer forOld, forNext, forNobody;
    auto send = [](const std::string& url, Ref* target, Answer& a) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTarget(target);
        r->setResponseCallback([&a](HttpClient*, HttpResponse* resp) {
            a.ok = resp->isSucceed();
            ++a.calls;
        });
        HttpClient::getInstance()->send(r);
        r->release();
    };
    send(stall.url("/old.png"), old, forOld);
    // The old request has to be connected before the switch, so that the drop in open connections
    // later can be put down to the switch.
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 1; }));
    RefPtr<Scene> next(Scene::create()); // frames pass before it runs
    Node* onNext = Node::create();
    next->addChild(onNext);
    send(server.url("/next.txt"), onNext, forNext);
    send(stall.url("/nobody.png"), nullptr, forNobody);
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 2; }));
    // A time of zero means no fade, so the old scene leaves without half a second of frames in
    // between.
    Director::getInstance()->replaceScene(next.get(), 0);
    // Two stalled connections are open before the switch. One remaining means the old node's was
    // closed and the one without a target was kept.
    EXPECT_TRUE(framesUntil([&] { return forNext.calls == 1 && stall.open() == 1; }, 2));
    EXPECT_TRUE(forNext.ok);
    EXPECT_EQ(forOld.calls, 0);
    EXPECT_EQ(forNobody.calls, 0) << "a request for no node goes on";
    // The request without a target is still stalled, and its callback points at an Answer on this
    // stack, so it must not outlive the test.
    HttpClient::getInstance()->cancelAll();
}

TEST_F(HttpTest, RedirectIsNeverFollowedFromHttpsToHttp) {
    // Raw mode sends the stored text as the entire response, which is why status line and headers
    // are written out by hand here.
    LocalHttpsServer https(LocalHttpsServer::Mode::RawResponses);
    ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
    server.set("/plain", {200, "plain"});
    auto redirect = [](const std::string& to) {
        return "HTTP/1.0 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    };
    https.put("/down", redirect(server.url("/plain")));
    https.put("/across", redirect(https.url("/ok")));
    https.put("/ok", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // Without this authority both requests would fail at the handshake, and the downgrade would
    // seem refused for the wrong reason. The https redirect succeeding shows that trust was in
    // place.
    HttpClient::getInstance()->setCaFile(https.caFile());
    Answer down, across;
    get(https.url("/down"), down);
    get(https.url("/across"), across);
    frames(3);
    HttpClient::getInstance()->setCaFile("");
    EXPECT_EQ(down.calls, 1);
    EXPECT_FALSE(down.ok);
    // A failed answer alone would not do: the client could have fetched the plain page and then
    // rejected it. The server's own record shows it was never asked.
    EXPECT_TRUE(server.requested().empty()) << "the plain address was fetched";
    EXPECT_TRUE(across.ok) << "https to https is still followed";
    EXPECT_EQ(across.body, "ok");
}

// libcurl and its TLS stack, once loaded, stay through idle spells: a reload at every title visit
// gave no memory back and delayed the strip.
class HttpIdleTest : public HttpPoolTest {
  protected:
    void SetUp() override {
        HttpPoolTest::SetUp();
        ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
        https.put("/list.txt", "a b c\n");
        HttpClient::getInstance()->setCaFile(https.caFile());
    }
    static bool curlMapped() {
        return testing_support::readText("/proc/self/maps").find("/libcurl") != std::string::npos;
    }
    bool fetched() {
        Answer a;
        get(https.url("/list.txt"), a);
        // The frames must run first: the left side of the && fills the Answer that the right side
        // reads.
        return framesUntil([&] { return a.calls == 1; }) && a.ok && a.body == "a b c\n";
    }
    LocalHttpsServer https;
};

TEST_F(HttpIdleTest, LibcurlStaysLoadedWhileIdleAndServesTheNextRequest) {
    // Atomic, so that the flag may be set on another thread than the one polling it.
    std::atomic<bool> warmed{false};
    HttpClient::getInstance()->warmUp([&] { warmed = true; });
    ASSERT_TRUE(framesUntil([&] { return warmed.load(); }));
    EXPECT_TRUE(curlMapped());
    // Each round fetches and then idles for at least 200 ms, four times the old limit. The second
    // fetch therefore starts from a client that has been idle.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(fetched());
        // Well past the 50 ms after which it used to go.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frames(1);
        }
        EXPECT_TRUE(curlMapped()) << "let go while idle";
    }
}

TEST_F(HttpIdleTest, RequestsSentAfterIdleSpellsAreAnswered) {
    // Sent at steps of idle time around the worker's poll; every one must be answered.
    ASSERT_TRUE(fetched());
    // Runs 40, 43, 46 and so on to 70 ms, eleven spells that pass 50 ms between 49 and 52. No
    // frames run during the sleep, so the next request is what ends the spell.
    for (int ms = 40; ms <= 70; ms += 3) {
        SCOPED_TRACE(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ASSERT_TRUE(fetched());
    }
}

} // namespace
