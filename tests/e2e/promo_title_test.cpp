// The real binary's title screen fetching its promotion strip over HTTPS from a local server.
#include "LocalHttpsServer.h"
#include "TestSupport.h"

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::LocalHttpsServer;
using testing_support::readText;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;
using testing_support::writeText;

// Used both to store the list on the server and to build the address given to the game, so the two
// cannot drift apart.
const char* kListPath = "/icon/txt/list_android.txt";

// Every node of a dump of class `cls`, depth first.
void collect(const Json& node, const std::string& cls, std::vector<const Json*>& out) {
    // Matches are appended without clearing the vector, and a matching node's children are
    // searched too. The pointers lead into the dump, which must stay alive while they are used.
    if (node["class"].str() == cls) out.push_back(&node);
    for (const Json& c : node["children"].items) collect(c, cls, out);
}

TEST(PromoTitle, StripComesOverHttpsAndItsIconOpensTheListedLink) {
    struct Case {
        const char* frameSize;
        const char* picture; // the address the tile must ask for
        const char* asset;
    };
    // The list names only the "-hd" picture. At 640x1136 that address is requested as it stands;
    // at 320x568 the tile must drop the suffix, turning alpha-hd.png into alpha.png. Only the
    // expected address is given a picture on the server.
    const Case cases[] = {{"640x1136", "/img/alpha-hd.png", "Retina"},
                          {"320x568", "/img/alpha.png", "normal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSize);
        LocalHttpsServer https;
        ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
        https.put(c.picture,
                  readText(std::string(SKYVOLT_SOURCE_ASSETS) + "/" + c.asset + "/kumo_jump.png"));
        // The query marks and the percent-escaped space would show up any decoding or re-encoding
        // on the way to the browser.
        const std::string link = "https://store.example/details?id=com.x.alpha&ref=a%20b";
        // Weight 0 everywhere: slot 0 is the first line, whatever the random draws give.
        https.put(kListPath, "alpha " + https.url("/img/alpha-hd.png") + " " + link +
                                 " あるふぁ 1 0\nskyvolt x y z 0 0\n");

        TempDir dir;
        ASSERT_EQ(runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()})
                      .status,
                  0);
        // The dump at frame 8 comes before the tap at 10, so it shows the strip untouched;
        // quitting at 14 leaves a few frames for the tap to act.
        writeText(dir.file("script.txt"),
                  "8 dump " + dir.file("d.json") + "\n10 tap 45 43\n14 quit\n");
        RunResult r = runSkyvolt({"--headless", "--no-draw", "--data-dir", dir.path(),
                                  "--frame-size", c.frameSize, "--script", dir.file("script.txt"),
                                  "--set", "icon_list_url=" + https.url(kListPath), "--set",
                                  "tls_ca_file=" + https.caFile()});
        ASSERT_EQ(r.status, 0) << r.err;

        std::vector<std::string> urls;
        for (const Json& h : eventsOf(r.trace, "http")) urls.push_back(h["url"].str());
        // Comparing the whole list fixes the order, list before picture, and rules out a repeated
        // request or one for the second line.
        EXPECT_EQ(urls, (std::vector<std::string>{https.url(kListPath), https.url(c.picture)}));

        Json dump = Json::parse(readText(dir.file("d.json")));
        std::vector<const Json*> tiles;
        collect(dump["root"], "IconAdOne", tiles);
        // The list has two lines, yet only the first may become a tile.
        ASSERT_EQ(tiles.size(), 1u);
        std::vector<const Json*> menus, labels;
        collect(*tiles[0], "Menu", menus);
        collect(*tiles[0], "Label", labels);
        ASSERT_EQ(menus.size(), 1u);
        // The menu's position is the very point the script taps, 45 43, and it is the same for
        // both frame sizes. If the layout moves, the script's tap must move with it.
        EXPECT_EQ((*menus[0])["wx"].num(), 45);
        EXPECT_EQ((*menus[0])["wy"].num(), 43);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ((*labels[0])["text"].str(), "あるふぁ");

        // The click, then the host with the link exactly as listed.
        std::vector<std::string> order;
        // Sounds and host calls go into one vector in trace order, because separate lists could
        // not show that the click comes before the browser opens. Other event types are skipped.
        for (const Json& e : r.trace) {
            if (e["type"].str() == "sound") order.push_back("sound " + e["file"].str());
            if (e["type"].str() == "host")
                order.push_back(e["method"].str() + " " + e["args"][0].str());
        }
        EXPECT_EQ(order, (std::vector<std::string>{"sound cursor27.wav", "showBrowser " + link}));
    }
}

} // namespace
