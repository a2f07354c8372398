// The streaming multipart parser gives the same parts whatever the chunking of the body.
#include <gtest/gtest.h>

#include "multipart.h"

using quorvanta::service::MultipartParser;
using quorvanta::service::PartHead;

namespace {
// What the callbacks collected from one body. heads and contents grow together, so contents[i] is
// the data of heads[i].
struct Parsed {
  std::vector<PartHead> heads;
  std::vector<std::string> contents;
  bool ok = true;
  bool finished = false;
};

// Cuts the body into slices of chunk bytes, the last one shorter: 10 bytes with chunk 4 are fed as
// 4, 4 and 2. chunk must not be 0, or the loop would never advance.
Parsed parseInChunks(const std::string& body, const std::string& boundary, std::size_t chunk) {
  Parsed p;
  MultipartParser parser(boundary, {[&](const PartHead& h) {
                                      p.heads.push_back(h);
                                      // The entry is made with the head, not with the first data,
                                      // so a part without content still counts and back() below
                                      // has a string to append to.
                                      p.contents.emplace_back();
                                      return true;
                                    },
                                    [&](const char* d, std::size_t n) {
                                      p.contents.back().append(d, n);
                                      return true;
                                    },
                                    [&] { return true; }});
  // Feeding stops at the first refusal, which keeps ok false for the caller.
  for (std::size_t i = 0; i < body.size() && p.ok; i += chunk)
    p.ok = parser.feed(body.data() + i, std::min(chunk, body.size() - i));
  p.finished = parser.finished();
  return p;
}
}  // namespace

TEST(MultipartParser, SamePartsForEveryChunkSize) {
  const std::string b = "xYz123";
  // The file content holds a near-boundary ("\r\n--xYz12") and CR LF runs.
  static const char kFile[] = "RIFF\0\1\r\n--xYz12\r\n\r\nend";
  // The explicit length keeps the NUL inside the content, where a plain C string would end after
  // "RIFF"; the 1 taken off is the literal's own terminator.
  const std::string file(kFile, sizeof kFile - 1);
  const std::string body =
      "--xYz123\r\n"
      "Content-Disposition: form-data; name=\"title\"\r\n"
      "content-type: text/plain; charset=utf-8\r\n"
      "content-transfer-encoding: binary\r\n\r\n"
      "Caf\xC3\xA9 \xE2\x80\x94 plan\r\n"
      "--xYz123\r\n"
      "Content-Disposition: form-data; name=\"audio\"; filename=\"a b;c.wav\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      file +
      "\r\n--xYz123\r\n"
      "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
      "\r\n--xYz123--\r\n";
  // The delimiter CR LF "--xYz123" is 10 bytes long, so with chunks of 1 to 9 it always arrives
  // split, while 100000 delivers the whole body in one feed.
  for (std::size_t chunk : {1u, 2u, 7u, 9u, 64u, 100000u}) {
    SCOPED_TRACE(chunk);
    auto p = parseInChunks(body, b, chunk);
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.finished);
    ASSERT_EQ(p.heads.size(), 3u);
    EXPECT_EQ(p.heads[0].name, "title");
    EXPECT_FALSE(p.heads[0].filename.has_value());
    EXPECT_EQ(p.contents[0], "Caf\xC3\xA9 \xE2\x80\x94 plan");
    EXPECT_EQ(p.heads[0].headers.size(), 3u);
    EXPECT_EQ(p.heads[1].name, "audio");
    // Inside the quotes neither the space nor the semicolon ends the file name.
    EXPECT_EQ(p.heads[1].filename.value_or(""), "a b;c.wav");
    EXPECT_EQ(p.contents[1], file);
    EXPECT_EQ(p.contents[2], "");
  }
}

TEST(MultipartParser, RejectsMalformedBodies) {
  const std::string b = "bnd";
  for (std::string body : {
           std::string("--bnd\r\nX-Other: 1\r\n\r\nvalue\r\n--bnd--"),  // no disposition
           std::string("--bnd\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n--bnd--"),
           std::string("--bndGARBAGE\r\n"),
       }) {
    SCOPED_TRACE(body);
    auto p = parseInChunks(body, b, 3);
    // Either outcome passes: a refused feed, or a body taken without ever reaching its end.
    EXPECT_FALSE(p.ok && p.finished);
  }
}

TEST(MultipartParser, BoundaryOfContentType) {
  EXPECT_EQ(MultipartParser::boundaryOf("multipart/form-data; boundary=abc").value_or(""), "abc");
  // The type matches in any letter case, other parameters are skipped and the quotes are not part
  // of the boundary.
  EXPECT_EQ(MultipartParser::boundaryOf("Multipart/Form-Data; charset=x; boundary=\"a b\"").value_or(""), "a b");
  EXPECT_FALSE(MultipartParser::boundaryOf("application/json").has_value());
  EXPECT_FALSE(MultipartParser::boundaryOf("multipart/form-data").has_value());
}
