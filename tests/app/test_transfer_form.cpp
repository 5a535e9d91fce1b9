// The storage form as it goes over the wire: every byte, for each channel,
// a TIFF, an empty file and awkward file names.

#include "framework/FolderItem.h"
#include "framework/Settings.h"
#include "jobs/CCFTPUpload.h"
#include "support/JobsCaptureServer.h"
#include "support/JobsFixture.h"
#include "support/Pump.h"
#include "transfer/StorageForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using testsupport::JobsFixture;

namespace {

constexpr const char* kPolicy = "eyJleHBpcmF0aW9uIjoiMjAzMCJ9";
// Goldens insert this value unchanged, so a form that percent-encoded the plus, slash or equals
// sign would fail the comparison.
constexpr const char* kSignature = "c2lnbmF0dXJl+/=";

// The form exactly as the storage service has always been sent it, line by line.
std::string goldenBody(const std::string& headerName, const std::string& fileName, const std::string& key,
                       const std::string& accessKeyId, const std::string& data)
{
    // The boundary is 40 characters, ten dashes and 30 letters and digits. A delimiter line puts
    // two more dashes in front, so twelve appear on the wire.
    const std::string b = "----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";
    std::string s;
    s += "--" + b + "\r\n";
    // Each field line also writes the delimiter that opens the next part, so the AWSAccessKeyId
    // line leaves the file part already open.
    s += "Content-Disposition: form-data; name=\"Filename\"\r\n\r\n" + fileName + "\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"key\"\r\n\r\n" + key + "\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"signature\"\r\n\r\n" + std::string(kSignature) + "\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"policy\"\r\n\r\n" + std::string(kPolicy) + "\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"createFolder\"\r\n\r\nfalse\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"fileTypeExts\"\r\n\r\n*.jpg;*.jpeg;*.tiff;*.tif;\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"acl\"\r\n\r\nprivate\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"AWSAccessKeyId\"\r\n\r\n" + accessKeyId + "\r\n--" + b + "\r\n";
    s += "Content-Disposition: form-data; name=\"file\"; filename=\"" + headerName + "\"\r\n";
    s += "Content-Type: image/jpeg\r\n";
    s += "Content-Length: " + std::to_string(data.size()) + "\r\n";
    s += "Content-Transfer-Encoding: binary\r\n";
    s += "\r\n";
    s += data + "\r\n";
    s += "--" + b + "--\r\n\r\n";
    return s;
}

// The body's length from its parts: the fixed framing, the eight fields'
// names and values, the file name twice, the length's digits and the data.
std::size_t expectedSize(const std::vector<std::string>& values, const std::string& headerName, std::size_t length)
{
    const std::size_t delimiter = 2 + 40 + 2;
    const std::size_t names = 8 + 3 + 9 + 6 + 12 + 12 + 3 + 14;
    const std::size_t partFrame = std::string("Content-Disposition: form-data; name=\"\"\r\n\r\n\r\n").size() + delimiter;
    // The leading delimiter opens the first part, and each partFrame includes the delimiter after
    // its value. That gives 44 + 8 * 89 + 67 = 823 bytes before any value is counted.
    std::size_t size = delimiter + 8 * partFrame + names;
    for (const auto& v : values)
        size += v.size();
    // The name counts here in its escaped form, so a quote takes three bytes in this header but
    // one in the Filename value.
    size += std::string("Content-Disposition: form-data; name=\"file\"; filename=\"\"\r\n").size() + headerName.size();
    size += std::string("Content-Type: image/jpeg\r\n").size();
    size += std::string("Content-Length: \r\n").size() + std::to_string(length).size();
    size += std::string("Content-Transfer-Encoding: binary\r\n\r\n").size();
    size += length + std::string("\r\n--").size() + 40 + std::string("--\r\n\r\n").size();
    return size;
}

struct FormCase {
    const char* fileName;
    // A std::string keeps its own length, so file contents may hold NUL bytes or be empty.
    std::string data;
    const char* headerName;  // as the part header carries it
    // Lower case and without the dot; empty when the file name ends in a dot.
    const char* extension;   // as the key ends
};

} // namespace

class TransferForm : public JobsFixture {
protected:
    void SetUp() override
    {
        JobsFixture::SetUp();
        ::setenv("PLINTHWAY_STORAGE_URL", storage.url().c_str(), 1);
        // The reload has to follow setenv, so that the settings can pick up this recorder's
        // address before a job is made.
        framework::Settings::reload();
        // The job asks for its own policy when no main window is open; an
        // empty answer leaves the one the test gives it.
        server().injectFault(std::string(standin::paths::kGetSignature), standin::Fault::withStatus(200, ""), 10);
    }

    // Runs the cases, one per channel of one job, and checks each post's bytes.
    void expectGolden(const std::vector<FormCase>& cases)
    {
        std::vector<std::shared_ptr<framework::FolderItem>> files;
        for (std::size_t i = 0; i < cases.size(); ++i)
            files.push_back(image(cases[i].fileName, 0));
        // The contents replace what image() made, and do so before the job is built from the
        // files.
        for (std::size_t i = 0; i < cases.size(); ++i)
            writeFile(files[i]->AbsolutePath(), cases[i].data);
        auto job = listJob(files);
        ASSERT_TRUE(job);
        // Policy and signature must be in place before initialize() starts the transfer, because
        // the posts are expected to carry them.
        job->policy = kPolicy;
        job->signature = kSignature;
        job->initialize();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return storage.requestsFor("/").size() == cases.size(); }));

        // There are three names, one per channel, so a call may pass at most three cases. Case k
        // is expected under name k, which ties the order of the files to the channels.
        const std::string uniqueNames[] = {job->newName1(), job->newName2(), job->newName3()};
        const auto captures = storage.requestsFor("/");
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const FormCase& c = cases[k];
            SCOPED_TRACE(c.fileName);
            const std::string key = "AB12C/event_512/" + uniqueNames[k] + "." + c.extension;
            const std::string expected =
                goldenBody(c.headerName, c.fileName, key, server().accessKeyId(), c.data);
            // The channels may post in any order, so a capture is matched by its key, which
            // contains the unique name, and not by its position.
            const auto it = std::find_if(captures.begin(), captures.end(),
                                         [&](const testsupport::JobsCaptureServer::Request& cap) { return cap.body.find(key) != std::string::npos; });
            ASSERT_NE(it, captures.end());
            EXPECT_EQ(it->contentType, "multipart/form-data; boundary=----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1");
            EXPECT_EQ(it->body, expected);
            // The size is worked out separately from the golden text, as a second check on the
            // framing and on each value's length.
            EXPECT_EQ(it->body.size(),
                      expectedSize({c.fileName, key, kSignature, kPolicy, "false", "*.jpg;*.jpeg;*.tiff;*.tif;",
                                    "private", server().accessKeyId()},
                                   c.headerName, c.data.size()));
        }
        EXPECT_EQ(job->accountNo, "AB12C");
    }

    testsupport::JobsCaptureServer storage;
};

TEST_F(TransferForm, EachChannelPostsTheFormByteForByte)
{
    // The first file has a line break, dashes and a NUL inside its data, which must pass through
    // untouched. The TIFF shows that only the text after the last dot becomes the extension, and
    // that its part is still labelled image/jpeg. The empty file still gets a complete part, with
    // Content-Length: 0.
    expectGolden({
        {"IMG_1.JPG", std::string("\xFF\xD8\xFF\xE0\r\n--\0binary\r\n", 16), "IMG_1.JPG", "jpg"},
        {"scan.final.TIFF", std::string("II*\0tiff bytes", 14), "scan.final.TIFF", "tiff"},
        {"empty.jpg", std::string(), "empty.jpg", "jpg"},
    });
}

TEST_F(TransferForm, AwkwardNamesAreEscapedInThePartHeaderOnly)
{
    // The quoted name is 16 characters in the Filename field and 20 in the part header, where each
    // quote becomes %22. A name without a dot serves whole as the extension, so IMG gives img,
    // while "dotted." leaves the key ending in a bare dot.
    expectGolden({
        {"say \"cheese\".tif", "II*\0", "say %22cheese%22.tif", "tif"},
        {"IMG", "\xFF\xD8", "IMG", "img"},
        {"dotted.", "\xFF\xD8", "dotted.", ""},
    });
}

TEST(TransferFormParts, FileNamesAreEscapedForTheirPlace)
{
    // The header name stands between quotes, so a quote inside it must be escaped. A field value
    // has no quotes around it and keeps its own; line breaks are escaped in both.
    EXPECT_EQ(StorageForm::headerFileName("a\"b\r\nc.jpg"), "a%22b%0D%0Ac.jpg");
    EXPECT_EQ(StorageForm::fieldValue("a\"b\r\nc.jpg"), "a\"b%0D%0Ac.jpg");
    EXPECT_EQ(StorageForm::head({"x.jpg", "K", "S", "P", "A"}, 3).substr(0, 44),
              "------------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1\r\n");
    // The tail starts with the line break that ends the file data, because a delimiter must begin
    // on a line of its own.
    EXPECT_EQ(StorageForm::tail(), "\r\n------------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1--\r\n\r\n");
}
