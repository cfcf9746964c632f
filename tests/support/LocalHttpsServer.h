// An HTTPS file server on 127.0.0.1 for tests: `openssl s_server -WWW` over a folder of files,
// with a self-signed certificate made on the spot (pass caFile() to the client to trust it).
#pragma once
#include "TestSupport.h"
#include <string>
#include <sys/types.h>

namespace testing_support {

class LocalHttpsServer {
  public:
    /// Files: each file is served as the body of a 200. RawResponses: each file is the whole
    /// answer, status line and headers included (for redirects and the like).
    enum class Mode { Files, RawResponses };
    explicit LocalHttpsServer(Mode mode = Mode::Files);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;
    /// False when openssl could not be started (the test should fail with that).
    bool ok() const { return pid_ > 0 && port_ > 0; }
    /// Serves `bytes` at `path` (starting with '/'). Any other path answers 200 with an error text.
    void put(const std::string& path, const std::string& bytes);
    /// "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    /// The certificate, as a CA bundle.
    std::string caFile() const { return dir_.file("cert.pem"); }

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
