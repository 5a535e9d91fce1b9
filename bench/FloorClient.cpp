/*
 * Uploads a list of images over TLS with several worker threads and measures the wall and
 * processor time this takes. run first fetches the policy and signature, then builds one Worker
 * per thread; the threads draw image indexes from a shared counter and take no new image once an
 * upload has failed. For each image a Worker asks for a unique name, posts the file to storage
 * under a key built from that name, and registers it, in that order. Processor time and the first
 * error are gathered under one mutex and read after the threads are joined.
 */
#include "bench/FloorClient.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

namespace bench {
namespace {

// kFormContentType in the header repeats this boundary. Both must stay identical, or the receiver
// cannot find the parts of the form.
constexpr const char* kBoundary = "----------cH2ei4Ef1cH2cH2ei4cH2Ef1Ij5Ef1";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kUniqueNamePath = "/gallery/event_handler/getUniqueFileName";
constexpr const char* kRegistrationPath = "/gallery/event_handler/newupload";
constexpr const char* kSignaturePath = "/gallery/event_handler/getsignature";
constexpr std::size_t kChunk = 64 * 1024;

struct Endpoint {
    std::string host;
    int port = 443;
};

Endpoint endpointOf(const std::string& url)
{
    std::string rest = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
    rest = rest.substr(0, rest.find('/'));
    Endpoint e;
    const auto colon = rest.rfind(':');
    e.host = rest.substr(0, colon);
    if (colon != std::string::npos)
        e.port = std::atoi(rest.c_str() + colon + 1);
    return e;
}

// Percent-encodes one query value: "1/2 3" becomes "1%2F2%203". Only values go through here, never
// the "&" and "=" around them, which must stay readable as separators.
std::string encoded(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative, which isalnum does not accept and which would index hex
        // out of range.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string trimmed(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    // The +1 counts the last kept character: in " ab\n" the first is at 1 and the last at 2, so
    // the length is 2.
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// Applied to the unique name from the service before it becomes part of the storage key. The reply
// is not trimmed first, so a trailing line break is refused like a slash or an empty name.
bool isSafeName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

std::string lowerExtension(const std::string& fileName)
{
    // The last dot counts, so "a.b.JPG" gives "jpg"; a name without a dot comes back whole in
    // lower case.
    std::string ext = fileName.substr(fileName.rfind('.') == std::string::npos ? 0 : fileName.rfind('.') + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Day/month/year hour:minute:second without leading zeros, as the service is sent it.
std::string fileDate(const std::filesystem::path& path)
{
    struct stat st {};
    // When the file cannot be examined, the current time stands in, so the registration still
    // carries a date.
    std::time_t when = ::stat(path.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm local{};
    localtime_r(&when, &local);
    // tm_mon counts from 0 and tm_year from 1900: 2 and 100 come out as month 3 of 2000.
    return std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/"
           + std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":"
           + std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
}

struct ThreadCpu {
    double user = 0;
    double system = 0;
};

// RUSAGE_THREAD covers the calling thread alone, so this must be called on the thread being
// measured.
ThreadCpu threadCpu()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

std::string describe(const httplib::Result& r)
{
    // A result without a reply must not be dereferenced, so this test comes first. It lets callers
    // pass any failed result.
    if (!r)
        return "no reply (" + httplib::to_string(r.error()) + ")";
    return "status " + std::to_string(r->status) + ": " + r->body.substr(0, 200);
}

// One upload channel with its own client, used by a single thread. It keeps references to the
// setup, policy and signature, so these must outlive it; run declares the strings before its
// workers for that reason.
class Worker final {
public:
    Worker(const FloorClient::Setup& setup, const std::string& policy, const std::string& signature)
        : setup_(setup), policy_(policy), signature_(signature), client_(endpointOf(setup.webUrl).host, endpointOf(setup.webUrl).port)
    {
        client_.set_ca_cert_path(setup.caFile);
        client_.enable_server_certificate_verification(true);
        // Lets successive requests share a connection, so that a TLS handshake is not paid for
        // each one.
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        // The registration query is already encoded value by value, so the client must send the
        // path as built.
        client_.set_url_encode(false);
        client_.set_connection_timeout(std::chrono::seconds(30));
        client_.set_read_timeout(std::chrono::seconds(120));
        client_.set_write_timeout(std::chrono::seconds(120));
    }

    // Empty when the image went through, else what went wrong.
    std::string upload(const drive::GeneratedImage& image)
    {
        const auto name = client_.Post(kUniqueNamePath);
        if (!name || name->status != 200 || !isSafeName(name->body))
            return "unique name: " + describe(name);
        const std::string uniqueName = name->body;

        const std::string fileName = image.path.filename().string();
        // Account 1001, event 7, unique name abc and file P.JPG give "1001/event_7/abc.jpg".
        const std::string key = setup_.accountNo + "/event_" + std::to_string(setup_.eventId) + "/" + uniqueName + "."
                                + lowerExtension(fileName);
        const int fd = ::open(image.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "cannot open " + image.path.string();
        struct stat st {};
        ::fstat(fd, &st);
        // This one size goes into the part header, the request length and the registration, so the
        // file must not change size during the upload.
        const auto length = static_cast<std::uint64_t>(st.st_size);
        const std::string head =
            FloorClient::formHead(fileName, key, signature_, policy_, setup_.accessKeyId, length);
        const std::string tail = FloorClient::formTail();
        const std::size_t total = head.size() + length + tail.size();
        std::string buffer(kChunk, '\0');
        // The client calls this repeatedly with the offset of the next body byte, which is mapped
        // onto head, file or tail. With a head of 900 bytes and a file of 100000, offset 0 sends
        // the head, 900 reads 65536 bytes, 66436 reads the remaining 34464, and 100900 sends the
        // tail.
        const auto provider = [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset < head.size())
                return sink.write(head.data() + offset, head.size() - offset);
            if (offset < head.size() + length) {
                const auto at = static_cast<off_t>(offset - head.size());
                const std::size_t want = std::min<std::size_t>(kChunk, length - static_cast<std::uint64_t>(at));
                // pread takes its position from the offset, not from the descriptor. A short read
                // is harmless, because only the bytes got are sent and the next call continues
                // after them.
                const ssize_t got = ::pread(fd, buffer.data(), want, at);
                // End of file or a read error returns false, which cancels the post; otherwise the
                // announced length could never be reached.
                return got > 0 && sink.write(buffer.data(), static_cast<std::size_t>(got));
            }
            const std::size_t at = offset - head.size() - length;
            return sink.write(tail.data() + at, tail.size() - at);
        };
        const auto stored = client_.Post("/", total, provider, FloorClient::kFormContentType);
        ::close(fd);
        // Only a 204 with a blank body counts as stored; even a 200 is a failure here.
        if (!stored || stored->status != 204 || !trimmed(stored->body).empty())
            return "storage: " + describe(stored);

        const std::string query = std::string("?add_file_size=1&renameRequired=0&uploadSource=desktopMac")
                                  + "&acctNo=" + encoded(setup_.accountNo)
                                  + "&eventId=" + std::to_string(setup_.eventId)
                                  + "&fileOrgDate=" + encoded(fileDate(image.path))
                                  + (setup_.collectionId > 0 ? "&assign_collection=" + std::to_string(setup_.collectionId) : "")
                                  + "&filesize=" + std::to_string(length)
                                  + "&filename=" + encoded(fileName)
                                  + "&newName=" + encoded(uniqueName);
        const auto registered = client_.Post(std::string(kRegistrationPath) + query);
        // The outcome is read from the reply's text, not its status. "UNSUCCESSFUL" itself
        // contains "SUCCESS", so the second search is needed to tell them apart.
        if (!registered || registered->body.find("SUCCESS") == std::string::npos
            || registered->body.find("UNSUCCESSFUL") != std::string::npos)
            return "registration: " + describe(registered);
        return {};
    }

private:
    const FloorClient::Setup& setup_;
    const std::string& policy_;
    const std::string& signature_;
    httplib::SSLClient client_;
};

} // namespace

FloorClient::FloorClient(Setup setup) : setup_(std::move(setup)) {}

std::string FloorClient::formHead(const std::string& fileName, const std::string& key, const std::string& signature,
                                 const std::string& policy, const std::string& accessKeyId, std::uint64_t fileLength)
{
    const std::string delimiter = std::string("--") + kBoundary + kCrLf;
    std::string out = delimiter;
    const std::pair<const char*, std::string> fields[] = {
        {"Filename", fileName}, {"key", key}, {"signature", signature}, {"policy", policy},
        {"createFolder", "false"}, {"fileTypeExts", "*.jpg;*.jpeg;*.tiff;*.tif;"}, {"acl", "private"},
        {"AWSAccessKeyId", accessKeyId},
    };
    // Each field ends with the delimiter that opens the next part, so the last one already opens
    // the file part.
    for (const auto& [name, value] : fields)
        out += std::string("Content-Disposition: form-data; name=\"") + name + "\"" + kCrLf + kCrLf + value + kCrLf + delimiter;
    out += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"" + kCrLf;
    out += std::string("Content-Type: image/jpeg") + kCrLf;
    out += "Content-Length: " + std::to_string(fileLength) + kCrLf;
    // The second line break is the blank line that ends the part's headers; the file's bytes must
    // follow directly.
    out += std::string("Content-Transfer-Encoding: binary") + kCrLf + kCrLf;
    return out;
}

std::string FloorClient::formTail()
{
    // The leading line break belongs to the closing delimiter, not to the image data. The "--"
    // after the boundary marks the end of the form.
    return std::string(kCrLf) + "--" + kBoundary + "--" + kCrLf + kCrLf;
}

RunResult FloorClient::run(const std::vector<drive::GeneratedImage>& images)
{
    RunResult result;
    std::string policy, signature;
    {
        const Endpoint web = endpointOf(setup_.webUrl);
        httplib::SSLClient client(web.host, web.port);
        client.set_ca_cert_path(setup_.caFile);
        client.enable_server_certificate_verification(true);
        const auto reply = client.Post(kSignaturePath);
        const std::string body = reply ? trimmed(reply->body) : std::string();
        const auto sep = body.find("<sp>");
        if (!reply || reply->status != 200 || sep == std::string::npos) {
            result.error = "policy: " + describe(reply);
            return result;
        }
        // "abc<sp>xyz" gives policy "abc" and signature "xyz"; the 4 skips the marker.
        policy = body.substr(0, sep);
        signature = body.substr(sep + 4);
    }

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::string firstError;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < setup_.workers; ++i)
        workers.push_back(std::make_unique<Worker>(setup_, policy, signature));

    // The workers' processor time, each thread's own: the stand-in shares this process.
    ThreadCpu cpu;
    result.startedAt = std::chrono::system_clock::now();
    // The steady clock measures the duration, since the system clock may be adjusted during the
    // run.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        // The worker pointer is copied because the loop variable moves on; the rest is captured by
        // reference, which holds because the threads are joined before run returns.
        threads.emplace_back([&, w = worker.get()] {
            const ThreadCpu before = threadCpu();
            // next++ hands each index to one thread only. With 5 images and 3 workers the counter
            // ends at 8 after a run without failure, as each thread draws one index past the end.
            for (std::size_t i = next++; i < images.size() && !failed; i = next++) {
                const std::string error = w->upload(images[i]);
                if (!error.empty()) {
                    std::lock_guard lock(errorMutex);
                    // exchange returns the previous value, so only the first failure stores its
                    // text.
                    if (!failed.exchange(true))
                        firstError = images[i].path.filename().string() + ": " + error;
                }
            }
            const ThreadCpu after = threadCpu();
            std::lock_guard lock(errorMutex);
            cpu.user += after.user - before.user;
            cpu.system += after.system - before.system;
        });
    }
    for (auto& t : threads)
        t.join();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = cpu.user + cpu.system;
    result.systemCpuSeconds = cpu.system;

    result.ok = !failed;
    result.error = firstError;
    // Images and bytes cover the whole list even when a failure ended the run early, so they mean
    // uploaded work only if ok is set.
    result.images = static_cast<int>(images.size());
    for (const auto& image : images)
        result.bytes += image.bytes;
    return result;
}

} // namespace bench
