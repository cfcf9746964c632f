// The phone's trust store: a CA bundle read from the assets into memory and handed to libcurl.
#include "EngineTest.h"
#include "LocalHttpsServer.h"

using namespace eng;
using testing_support::LocalHttpsServer;
using testing_support::TempDir;

class HttpCaBlobTest : public EngineTest {
  protected:
    void TearDown() override {
        HttpClient::getInstance()->setCaBlob("");
        EngineTest::TearDown();
    }
    // Sends one GET and runs the frames its answer needs; true for a success.
    bool fetch(const std::string& url) {
        bool ok = false;
        int calls = 0;
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setResponseCallback([&](HttpClient*, HttpResponse* resp) {
            ok = resp->isSucceed();
            ++calls;
        });
        HttpClient::getInstance()->send(r);
        r->release();
        frames(2);
        EXPECT_EQ(calls, 1);
        return ok;
    }
};

TEST_F(HttpCaBlobTest, TheBundleFromTheAssetsIsTheTrustStore) {
    LocalHttpsServer https;
    ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
    https.put("/list.txt", "a b c\n");
    TempDir assets;
    testing_support::writeText(assets.file("cacert.pem"),
                               testing_support::readText(https.caFile()));
    FileUtils::getInstance().setAssetRoot(assets.path());

    EXPECT_FALSE(fetch(https.url("/list.txt"))) << "the system store does not know the server";
    std::optional<std::string> pem = FileUtils::getInstance().getDataFromFile("cacert.pem");
    ASSERT_TRUE(pem.has_value());
    HttpClient::getInstance()->setCaBlob(*pem);
    EXPECT_TRUE(fetch(https.url("/list.txt")));
    // A bundle without the server's authority trusts nothing here.
    HttpClient::getInstance()->setCaBlob(
        "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    EXPECT_FALSE(fetch(https.url("/list.txt")));
}
