#include "EngineTest.h"
#include "LocalHttpServer.h"
#include <thread>

using namespace eng;
using testing_support::LocalHttpServer;

class HttpTest : public EngineTest {
  protected:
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

TEST_F(HttpTest, SlowServerIsCutOffByTheTimeout) {
    server.set("/slow", {200, "late", 3000});
    HttpClient::getInstance()->setTimeouts(1, 1);
    Answer a;
    get(server.url("/slow"), a);
    frames(2);
    HttpClient::getInstance()->setTimeouts(10, 20);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ok);
}

TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
    Answer a;
    get("file:///etc/passwd", a);
    frames(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.body.empty());
}
