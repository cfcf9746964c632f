// Bytes from the icon server reach the log: stderr must not carry terminal escapes and the
// trace must stay valid JSON Lines.
#include "LocalHttpsServer.h"
#include "TestSupport.h"
#include "eng/SafeText.h"
#include <sstream>

namespace {

using testing_support::LocalHttpsServer;
using testing_support::readText;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;

TEST(PromoHostileText, ServerBytesReachStderrEscapedAndTheTraceValid) {
    LocalHttpsServer https;
    // Four kinds of bad text: a raw terminal escape, bytes that can never occur in UTF-8, a lead
    // byte without its continuation, and a bell followed by a control character that is valid
    // UTF-8. The second literal is split because the hex escape would otherwise take the letter d
    // as another digit.
    ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
    const std::string names[] = {"a\x1b[2Jb",
                                 "c\xff\xfe"
                                 "d",
                                 "e\xc3(f", "g\x07\xc2\x9bh"};
    std::string list;
    // Each name is used three times, as the name, inside the picture's address and as the label,
    // so the bytes arrive by several fields of the line. The address gets one more invalid byte of
    // its own.
    for (const std::string& n : names)
        list += n + " " + https.url("/img/" + n + "\xff.png") + " https://store.example/x " + n +
                " 1 1\n";
    https.put("/icon/txt/list_android.txt", list);

    TempDir dir;
    // This first launch makes the next one on the same folder open on the title, the screen that
    // fetches the list.
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()}).status,
        0);
    // Trace lines are read one by one below, so a broken one is seen rather than thrown.
    RunResult r = runSkyvolt({"--headless", "--no-draw", "--frames", "6", "--data-dir", dir.path(),
                              "--trace", dir.file("t.jsonl"), "--set",
                              "icon_list_url=" + https.url("/icon/txt/list_android.txt"), "--set",
                              "tls_ca_file=" + https.caFile()},
                             false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a terminal escape reached stderr";
    EXPECT_EQ(r.err.find('\x07'), std::string::npos);
    // The text comes back unchanged only if no byte had to be replaced, so equality means stderr
    // was already valid UTF-8.
    EXPECT_EQ(eng::validUtf8(r.err), r.err);
    EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << "the escape is shown, not dropped";

    std::istringstream trace(readText(dir.file("t.jsonl")));
    std::string line;
    int lines = 0, hostile = 0;
    while (std::getline(trace, line)) {
        ++lines;
        EXPECT_EQ(eng::validUtf8(line), line) << "line " << lines;
        testing_support::Json e;
        ASSERT_NO_THROW(e = testing_support::Json::parse(line)) << "line " << lines;
        // Parsing turns the JSON escape back into the raw byte, so the first name is looked for as
        // the server sent it. In the third the stray lead byte has become the replacement
        // character, EF BF BD. Either one proves that hostile text got as far as the log.
        if (e["type"].str() == "log" && e["text"].str().find("random:") != std::string::npos)
            hostile += e["text"].str().find("a\x1b[2Jb") != std::string::npos ||
                       e["text"].str().find("e\xef\xbf\xbd(f") != std::string::npos;
    }
    // With an empty or very short trace the loop would have checked next to nothing and still
    // passed.
    EXPECT_GT(lines, 3);
    EXPECT_GT(hostile, 0) << "the server's names never reached the log";
}

} // namespace
