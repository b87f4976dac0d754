// The page-image bridge commands on real files, and the drop of desktop files into a window.

#include "core/images/image_codec.hpp"
#include "host/src/app/drop_forwarder.hpp"
#include "host/src/bridge/command_table.hpp"
#include "tests/support/blank_pdf.hpp"
#include "tests/support/temp_folder.hpp"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Writes raw bytes, used both for real images and for files whose contents do not match their
// name.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Encodes a width x height PNG in one colour, with a black filled rectangle from a quarter to half
// of each side, so previews and smart adjust have some content.
std::string png(int width, int height) {
  std::vector<unsigned char> bytes;
  // cv::Mat takes rows first, so height comes before width.
  cv::Mat image(height, width, CV_8UC3, cv::Scalar(40, 90, 200));
  cv::rectangle(image, {width / 4, height / 4}, {width / 2, height / 2}, cv::Scalar(0, 0, 0), -1);
  cv::imencode(".png", image, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// A folder as a user might pick it: pages in an awkward order, a PDF, a broken PDF, a PDF
// under a picture's name, a 1 x 1 picture, a note and a subfolder.
class ImageCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // Plain text order (p1, p10, p2) differs from natural order (p1, p2, p10), so the scan's sort
    // is tested.
    for (const char* name : {"p10.png", "p2.png", "p1.png"}) writeBytes(folder / name, png(40, 20));
    writeBytes(folder / "dot.png", png(1, 1));
    writeBytes(folder / "ledger.pdf", testing::blankPdf(3, 72));
    writeBytes(folder / "broken.pdf", "%PDF-1.4 and then nothing");
    // A PDF under a .jpg name: the scan queues it by name but cannot decode it as an image.
    writeBytes(folder / "liar.jpg", testing::blankPdf(1, 72));
    writeBytes(folder / "notes.txt", "not a document");
    fs::create_directory(folder / "more");
    // A page one folder down, which the scan of the top folder does not list.
    writeBytes(folder / "more" / "p3.png", png(40, 20));
  }

  Json run(const std::string& command, const Json& args, bool expectOk = true) {
    // These commands run with no host services at all.
    CommandContext context{"win-1", nullptr};
    const CommandReply reply = CommandTable::standard().run(command, args.dump(), context);
    EXPECT_EQ(reply.ok, expectOk) << command << ": " << reply.payload;
    // A success is parsed as JSON. A failure comes back as its raw payload in a JSON string, which
    // the failure tests read with get<std::string>.
    return reply.ok ? Json::parse(reply.payload) : Json(reply.payload);
  }

  std::string path(const char* name) const { return (folder / name).string(); }

  testing::TempFolder folder;
};

TEST_F(ImageCommands, FolderScanQueuesItsDocumentsInNaturalOrderAndMarksTheUnreadable) {
  const Json reply = run("images_scan_folder", {{"path", folder.path().string()}});
  std::vector<std::string> names;
  for (const Json& file : reply["files"]) names.push_back(file["name"]);
  // notes.txt and the subfolder are left out, and p10 sorts after p2 because runs of digits
  // compare by value.
  EXPECT_EQ(names, (std::vector<std::string>{"broken.pdf", "dot.png", "ledger.pdf", "liar.jpg",
                                             "p1.png", "p2.png", "p10.png"}));
  EXPECT_EQ(reply["name"], folder.path().filename().string());
  for (const Json& file : reply["files"]) {
    EXPECT_EQ(file["status"], "queued");
    // liar.jpg is typed as an image by its name but cannot be decoded, so it gets an error and no
    // thumbnail. PDFs get neither.
    const bool readableImage = file["type"] == "image" && file["name"] != "liar.jpg";
    EXPECT_EQ(file.contains("thumbnail"), readableImage) << file["name"];
    EXPECT_EQ(file.contains("error"), file["name"] == "liar.jpg") << file["name"];
  }
  // Index 1 is dot.png in the order checked above.
  const Json& dot = reply["files"][1];
  const cv::Mat thumbnail = images::decodeBase64Image(dot["thumbnail"].get<std::string>());
  // Even a 1 x 1 picture yields an 80 x 80 thumbnail.
  EXPECT_EQ(thumbnail.size(), cv::Size(80, 80));
  // Index 3 is liar.jpg.
  EXPECT_EQ(reply["files"][3]["error"], "Failed to load image");
}

TEST_F(ImageCommands, PickedFilesSkipWhatTheQueueDoesNotTake) {
  // An upper-case extension must still count as an image.
  writeBytes(folder / "SCAN.JPG", images::encodeJpeg(cv::Mat(10, 10, CV_8UC3, cv::Scalar(9, 9, 9)), 0.9));
  // Accepted files keep the order of the paths, so SCAN.JPG comes before ledger.pdf. The text file
  // and the folder are named in skipped.
  const Json reply = run("images_intake", {{"paths", {path("notes.txt"), path("SCAN.JPG"), path("more"),
                                                      path("ledger.pdf")}}});
  ASSERT_EQ(reply["files"].size(), 2u);
  EXPECT_EQ(reply["files"][0]["name"], "SCAN.JPG");
  EXPECT_EQ(reply["files"][0]["type"], "image");
  EXPECT_EQ(reply["files"][1]["type"], "pdf");
  EXPECT_EQ(reply["skipped"], Json({"notes.txt", "more"}));
  // Each file taken in gets its own id.
  EXPECT_NE(reply["files"][0]["id"], reply["files"][1]["id"]);
}

struct FailureCase {
  const char* name;
  const char* command;
  const char* file;  // in the fixture folder; "" sends a relative path
  Json extra;
  const char* error;  // the reply starts with this
};

// Takes the fixture folder from ImageCommands and a FailureCase as the parameter.
class ImageCommandFailures : public ImageCommands, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImageCommandFailures, NameTheDocumentAndTheReason) {
  const FailureCase& c = GetParam();
  Json args = c.extra;
  // An empty file name sends the bare name p1.png, which is relative and must be refused.
  args["path"] = *c.file ? path(c.file) : std::string("p1.png");
  const std::string reply = run(c.command, args, false).get<std::string>();
  // rfind at position 0 is a prefix test: the reply must begin with the expected error, whatever
  // follows.
  EXPECT_EQ(reply.rfind(c.error, 0), 0u) << reply;
}

// Each case pairs a command with a file or argument it must refuse. The error names either the
// file or the reason.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageCommandFailures,
    ::testing::Values(
        FailureCase{"corrupt_pdf", "pdf_page_count", "broken.pdf", Json::object(),
                    "DataError: broken.pdf could not be opened as a PDF"},
        FailureCase{"picture_under_a_pdf_name", "pdf_page_count", "dot.png", Json::object(),
                    "DataError: Not a supported document: dot.png"},
        FailureCase{"pdf_under_a_picture_name", "image_preview", "liar.jpg", Json::object(),
                    "DataError: Failed to load image"},
        FailureCase{"not_a_document", "image_load", "notes.txt", Json::object(),
                    "DataError: Not a supported document: notes.txt"},
        FailureCase{"relative_path", "image_load", "", Json::object(),
                    "DataError: The path must be absolute: p1.png"},
        FailureCase{"edits_out_of_range", "image_preview", "p1.png", Json{{"edits", {{"rotation", 45}}}},
                    "DataError: Invalid image edits: rotation must be a multiple of 90"}),
    [](const auto& info) { return std::string(info.param.name); });

// ledger.pdf was written with 3 pages in SetUp.
TEST_F(ImageCommands, PdfPagesAreCounted) { EXPECT_EQ(run("pdf_page_count", {{"path", path("ledger.pdf")}}), 3); }

TEST_F(ImageCommands, PreviewTurnsTheImageAndTheCropFrameLeavesTheCropOut) {
  // A 90-degree turn, no deskew, and a crop of 50 by 50 from the top-left corner.
  const Json edits = {{"rotation", 90}, {"deskewAngle", 0}, {"crop", {{"x", 0}, {"y", 0}, {"width", 50}, {"height", 50}}}};
  const auto size = [&](bool cropFrame) {
    const Json reply = run("image_preview", {{"path", path("p1.png")}, {"edits", edits}, {"cropFrame", cropFrame}});
    return images::decodeBase64Image(reply.get<std::string>()).size();
  };
  // p1.png is 40 x 20, so turned it is 20 x 40 (cv::Size is width then height). With the crop
  // frame on, the whole turned image comes back.
  EXPECT_EQ(size(true), cv::Size(20, 40));
  // Without the frame the crop is applied. 10 x 20 is half of 20 x 40 each way, so a crop of 50 by
  // 50 here takes half the width and half the height.
  EXPECT_EQ(size(false), cv::Size(10, 20));
}

TEST_F(ImageCommands, PreviewOfALargeScanIsMadeAtWindowSize) {
  writeBytes(folder / "wide.png", png(3000, 1000));
  const Json reply = run("image_preview", {{"path", path("wide.png")}, {"edits", {{"rotation", 90}}}});
  // 3000 x 1000 turned is 1000 x 3000. The preview scales that by 0.8 each way to 800 x 2400,
  // keeping its proportions.
  EXPECT_EQ(images::decodeBase64Image(reply.get<std::string>()).size(), cv::Size(800, 2400));
}

TEST_F(ImageCommands, SmartAdjustOfAOnePixelImageIsNeutral) {
  const Json reply = run("image_smart_adjust", {{"path", path("dot.png")}});
  // A picture too small to measure gets no turn, no crop and no deskew.
  EXPECT_EQ(reply["edits"]["rotation"], 0);
  EXPECT_FALSE(reply["edits"].contains("crop"));
  EXPECT_EQ(reply["edits"]["deskewAngle"], 0);
  // The all-pages variant on the same file only needs to answer with an object.
  EXPECT_TRUE(run("image_smart_adjust_all", {{"path", path("dot.png")}}).is_object());
}

// Another test of this binary may have made the application already.
void ensureApplication() {
  // Only one application object may exist in a process, so none is made if one already does.
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "host_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// Stands in for the web view's drawing widget: takes every drag, as the web view does, and
// records the drops that reach it.
class DropTarget : public QWidget {
public:
  using QWidget::QWidget;
  // Counts the drops that get past the forwarder to this widget.
  int dropsReceived = 0;

protected:
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent*) override { ++dropsReceived; }
};

// Qt delivers a drop only after the target took the drag's enter.
void dragAndDrop(QWidget* target, const QMimeData& data, QPointF at) {
  // sendEvent delivers synchronously, so the checks right after the call see the outcome without
  // running an event loop.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

TEST(DropForwarder, HandsDroppedLocalPathsToThePageInPagePixels) {
  ensureApplication();
  testing::TempFolder folder;
  writeBytes(folder / "a.png", "x");
  QWidget view;
  std::vector<Json> delivered;
  // The view owns the forwarder through Qt parenting. The ratio 2.0 divides the drop position:
  // (200, 100) becomes (100, 50) below.
  new DropForwarder(&view, [] { return 2.0; }, [&](const Json& payload) { delivered.push_back(payload); });
  // Made after the forwarder, as the web view makes the widget it draws into.
  auto* drawingChild = new DropTarget(&view);
  drawingChild->setAcceptDrops(true);

  QMimeData files;
  // A folder, a web address and a file. Only the two local paths are delivered, each marked as
  // folder or not, in the order dropped.
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path().string())),
                 QUrl("https://example.org/page.png"),
                 QUrl::fromLocalFile(QString::fromStdString((folder / "a.png").string()))});
  dragAndDrop(drawingChild, files, QPointF(200, 100));
  ASSERT_EQ(delivered.size(), 1u);
  // The forwarder consumes a drop of local files, so the drawing widget never sees it.
  EXPECT_EQ(drawingChild->dropsReceived, 0);
  EXPECT_EQ(delivered[0], (Json{{"items", {{{"path", folder.path().string()}, {"folder", true}},
                                           {{"path", (folder / "a.png").string()}, {"folder", false}}}},
                                {"x", 100.0},
                                {"y", 50.0}}));

  QMimeData text;
  text.setText("just words");
  // A drop carrying only text is not forwarded and reaches the drawing widget instead.
  dragAndDrop(drawingChild, text, QPointF(1, 1));
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(drawingChild->dropsReceived, 1);
}

}  // namespace
}  // namespace quillmark::host
