#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ExpectError.h"
#include "platform/core/FileUrl.h"

namespace nametables {
namespace {

using testing::ExpectError;

// What a dropped URL opens: the path's bytes, or nothing for a URL that names no local file.
TEST(DecodeFileUrl, PathOfALocalFileOrNothing) {
    const struct {
        std::string url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/u/bank.img", "/home/u/bank.img"},
        {"file:///", "/"},
        {"file:/home/u", "/home/u"},
        {"FILE:///x", "/x"},
        {"file://localhost/x", "/x"},
        {"file://LocalHost/x", "/x"},
        // Escapes: any byte, in either case of hex digits, "/" included.
        {"file:///a%20b", "/a b"},
        {"file:///caf%C3%A9", "/caf\xc3\xa9"},
        {"file:///%ff%FE", "/\xff\xfe"},
        {"file:///a%2Fb", "/a/b"},
        {"file:///%3F%23%25", "/?#%"},
        {"file:///%0A%1B", "/\n\x1b"},
        // A "%" without two hex digits after it stands for itself.
        {"file:///50%", "/50%"},
        {"file:///a%4", "/a%4"},
        {"file:///%zz%4g", "/%zz%4g"},
        {"file:///%%41", "/%A"},
        // Bytes a file manager would have escaped are taken as they are.
        {"file:///a b\xff", "/a b\xff"},
        // Not this machine's file, or no file at all.
        {"http://example.com/a.img", std::nullopt},
        {"smb://server/share/a.img", std::nullopt},
        {"files:///x", std::nullopt},
        {"fil:///x", std::nullopt},
        {"/home/u/bank.img", std::nullopt},
        {"", std::nullopt},
        {"file:", std::nullopt},
        {"file:relative/x", std::nullopt},
        {"file://", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file://server/share/a.img", std::nullopt},
        {"file://localhost.example/x", std::nullopt},
        {"file://user@localhost/x", std::nullopt},
        {"file://localhost:80/x", std::nullopt},
        {"file:///a.img?x=1", std::nullopt},
        {"file:///a.img#top", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DecodeFileUrl(c.url), c.path);
    }
}

// The system would read such a path only up to its NUL: another file than the one dropped.
TEST(DecodeFileUrl, NulByteIsRefusedNamingTheUrl) {
    for (const std::string url : {"file:///d%00/x", "file:///%00", "file://localhost/a%00"}) {
        SCOPED_TRACE(url);
        ExpectError([&] { DecodeFileUrl(url); }, url, "a path cannot hold a NUL byte");
    }
    // A raw NUL byte is named as its escape, so that the message is not cut there.
    using namespace std::string_literals;
    ExpectError([] { DecodeFileUrl("file:///a\0b\0"s); }, "file:///a%00b%00",
                "a path cannot hold a NUL byte");
    // Not a local file's URL: nothing to refuse.
    EXPECT_EQ(DecodeFileUrl("http://h/%00"), std::nullopt);
    EXPECT_EQ(DecodeFileUrl("file://server/%00"), std::nullopt);
}

}  // namespace
}  // namespace nametables
