// Records on disk: what is read is written back byte for byte, in the same key order, with
// absent values left out and keys from a newer version kept after the known ones.

#include "core/storage/records.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>

namespace quillmark::storage {
namespace {

// Parses text into Record and back into Json, then dumps it without spaces. Equal strings
// therefore mean the same keys, values and key order.
template <typename Record>
std::string rewritten(const std::string& text) {
  return Json(Json::parse(text).get<Record>()).dump();
}

// The expected key order is not alphabetical, so the round trip must keep the order in which keys
// were read. The file-level "later" and the top-level "remote" and "newerKey" are unknown keys
// that must come back.
TEST(Records, ReadThenWrittenKeepTheFileAsItWas) {
  const std::string manifest =
      R"({"id":"b1","name":"Letters","createdAt":"2025-01-02T03:04:05.000Z","updatedAt":"2025-01-02T03:04:06.000Z",)"
      R"("status":"completed","provider":"openrouter","threadCount":2,)"
      R"("files":[{"id":"f1","originalName":"a.pdf","type":"pdf","pageCount":3,"edits":{"rotation":90},)"
      R"("status":"error","error":"Rate limited","transcriptionFile":"f1.json","later":1},)"
      R"({"id":"f2","originalName":"b.jpg","type":"image","status":"pending"}],)"
      R"("stats":{"total":2,"completed":1,"failed":1,"endTime":1735787046000,"totalCost":0.25},)"
      R"("remote":{"jobId":"j"},"newerKey":[1,2]})";
  EXPECT_EQ(rewritten<BatchManifest>(manifest), manifest);

  const std::string page =
      R"({"fileId":"f1","fileName":"a.pdf","transcription":"Dear Sir","model":"m","provider":"google",)"
      R"("timestamp":"t","pageNumber":2,"parentFileName":"a.pdf","thumbnail":"data:","sourceFileName":"a.pdf",)"
      R"("sourceFileSize":1234,"sourceLastModified":1700000000000,"cost":0.01,"positions":{"lines":[]},)"
      R"("edits":{"crop":null},"stoppedEarly":"length","editedAt":"t2","newerKey":true})";
  EXPECT_EQ(rewritten<TranscriptionRecord>(page), page);

  const std::string bare =
      R"({"fileId":"f2","fileName":"b.jpg","transcription":"","model":"m","provider":"openai","timestamp":"t"})";
  // A record with only its required keys must not gain any optional key, not even as null.
  EXPECT_EQ(rewritten<TranscriptionRecord>(bare), bare);

  const std::string version =
      R"({"versionId":"v1","fileId":"f1","model":"m2","provider":"anthropic","transcription":"Dear Sir",)"
      R"("timestamp":"t","cost":0.02,"positions":{"lines":[]},"stoppedEarly":"length","edits":{"rotation":0}})";
  EXPECT_EQ(rewritten<VersionRecord>(version), version);
}

TEST(Records, NullReadsAsAbsentAndAWrongTypeNamesItsKey) {
  // pageCount null is dropped, and the missing status is written out as "pending".
  EXPECT_EQ(rewritten<ManifestFile>(R"({"id":"f","originalName":"a","type":"image","pageCount":null})"),
            R"({"id":"f","originalName":"a","type":"image","status":"pending"})");
  try {
    (void)Json::parse(R"({"id":"f","pageCount":"three"})").get<ManifestFile>();
    FAIL() << "expected an error";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Format);
    EXPECT_NE(std::string(error.what()).find("pageCount"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillmark::storage
