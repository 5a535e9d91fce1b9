// The storage endpoint checks a form post as the cloud storage does, and the
// web endpoint registers only what was really stored.

#include "StandinTestSupport.h"

#include "standin/ObjectStore.h"
#include "standin/RequestPaths.h"
#include "standin/WebEndpoint.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace standin;
using namespace standin::test;

namespace {

// The opening is four fixed bytes, a line end, two dashes, up to 20 characters of the boundary and
// two more line ends. The rest depends only on position, so the same size gives the same bytes and
// a test can compare what it reads back with what it sent.
std::string imageBytes(std::size_t size)
{
    // Line ends and the start of a delimiter inside the file must pass through untouched.
    std::string bytes = std::string("\xFF\xD8\xFF\xE0", 4) + "\r\n--" + std::string(kBoundary).substr(0, 20) + "\r\n\r\n";
    // Byte i is i * 7 % 256, so position 40 holds 280 % 256 = 24. As 7 is odd, 256 positions in a
    // row take every byte value once, which puts zero bytes, lone CRs and lone LFs into the larger
    // files.
    while (bytes.size() < size)
        bytes += static_cast<char>(bytes.size() * 7 % 256);
    // Cuts the opening itself when the caller asks for fewer bytes than it has.
    bytes.resize(size);
    return bytes;
}

// Base64 and HMAC straight from OpenSSL, independent of the stand-in's own code.
std::string opensslBase64(const std::string& bytes)
{
    // Every started group of three bytes becomes four characters: a 20-byte digest needs 4 * (22 /
    // 3) = 28. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own
    // terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Gives an empty string for text that does not decode, so a bad policy shows up in the caller's
// next step rather than here.
std::string opensslUnbase64(const std::string& text)
{
    std::string out(3 * text.size() / 4, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return {};
    // EVP_DecodeBlock counts each '=' as a decoded zero byte, so the padding must come off the
    // length: 28 characters ending in one '=' report 21 bytes, of which 20 are real. The min keeps
    // the iterator inside texts shorter than two characters.
    const std::size_t padding = static_cast<std::size_t>(std::count(text.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, text.size())), text.end(), '='));
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// Encodes the raw digest bytes, not their hex form. HMAC sets the length to 20 for SHA-1, although
// the buffer has room for the longest digest OpenSSL knows.
std::string opensslHmacSha1Base64(const std::string& key, const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         digest, &length);
    return opensslBase64(std::string(reinterpret_cast<const char*>(digest), length));
}

// googletest builds a new fixture for each test, so each starts with its own seeded server, no
// stored objects and no registrations. That is why the tests can check absolute counts.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test runs with a null
        // client.
        ASSERT_TRUE(server.start().ok);
        tls = tlsClient(server);
    }

    std::pair<std::string, std::string> freshPolicy() { return splitSignatureReply(ask(*tls, std::string(paths::kGetSignature))); }
    // Asks the endpoint instead of making a name up, because registration refuses names the server
    // never issued.
    std::string uniqueName() { return ask(*tls, std::string(paths::kGetUniqueFileName)); }

    // Fetches a new policy on each call, so the form carries the policy rules in force at that
    // moment. A test that changes the rules afterwards has to replace both policy and signature in
    // the form.
    UploadForm validForm(const std::string& name, std::string bytes, const std::string& fileName = "photo.JPG")
    {
        const auto [policy, signature] = freshPolicy();
        return UploadForm::uploaders(WebEndpoint::objectKeyFor("AB12C", 501, name, fileName), policy, signature, server.accessKeyId(),
                                     std::move(bytes), fileName);
    }

    // The separator goes between the media type and the boundary parameter of the header; the body
    // is the same for each choice. The result is empty when no response came, so callers check it
    // before they read the status.
    httplib::Result post(const UploadForm& form, const std::string& separator = "; ")
    {
        return tls->Post("/", form.body(), UploadForm::contentType(separator).c_str());
    }

    // The extra text is pasted into the query as it stands: it must begin with '&' and be
    // percent-encoded already. The names are not encoded here either, so they must hold only
    // characters a query can carry.
    std::string registration(const std::string& name, const std::string& fileName, std::size_t size, const std::string& extra = {})
    {
        return ask(*tls, std::string(paths::kNewUpload) + "?add_file_size=1&renameRequired=0&uploadSource=desktopMac&acctNo=AB12C&eventId=501"
                             + "&fileOrgDate=3%2F5%2F2012%209%3A5%3A7" + extra + "&filesize=" + std::to_string(size)
                             + "&filename=" + fileName + "&newName=" + name);
    }

    // Declared ahead of the client so that it is destroyed after it: members go in reverse order,
    // and the client closes while its server still exists.
    StandinServer server{seededOptions()};
    std::unique_ptr<httplib::SSLClient> tls;
};

} // namespace

TEST_F(StorageTest, GoldenPostIsStoredAndThenRegistered)
{
    // A blank after the semicolon is optional in a media type, so both spellings have to be
    // accepted.
    for (const std::string separator : {"; ", ";"}) {
        SCOPED_TRACE("boundary parameter after \"" + separator + "\"");
        const std::string name = uniqueName();
        const std::string bytes = imageBytes(70'000);
        const auto res = post(validForm(name, bytes), separator);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->body, "");

        // The extension is in lower case although the file was sent as photo.JPG; the key is built
        // from the issued name and keeps only the extension of the file name.
        const std::string key = "AB12C/event_501/" + name + ".jpg";
        const auto stored = server.objects().find(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->contentType, "image/jpeg");
        EXPECT_EQ(server.objects().read(key), bytes);

        // The size has to be that of the stored object, and the two ids are a collection and a
        // category of event 501.
        EXPECT_EQ(registration(name, "photo.JPG", bytes.size(), "&assign_collection=601&assign_group=701"), "SUCCESS");
    }
    // Both rounds of the loop used the same server, so their registrations add up to two.
    const auto registrations = server.model().registrations();
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].collectionId, 601);
    EXPECT_EQ(registrations[0].categoryId, 701);
    // The query carried this date percent-encoded; the model holds it decoded.
    EXPECT_EQ(registrations[0].fileOrgDate, "3/5/2012 9:5:7");
    // The account starts with 40 MB in use, and each file adds 70,000 / 1,048,576, about 0.0668,
    // giving roughly 40.1335 after two. The tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(server.model().findAccount("AB12C")->usedMB, 40 + 2 * 70'000 / 1048576.0, 1e-9);
}

TEST_F(StorageTest, EveryFaultOnAStoragePostLeavesTheServerStanding)
{
    // The storage's 204 has no body: nothing to trickle or cut after the headers.
    for (const Fault& fault : {Fault::slowBody(std::chrono::milliseconds(5)), Fault::closeAfterHeaders()}) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        // Set before the name and the policy are fetched, but those requests go to other paths
        // than the post to "/".
        server.injectFault("/", fault, 1);
        const std::string name = uniqueName();
        const auto res = post(validForm(name, imageBytes(1000)));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->body, "");
        // The object must be there as well: a fault in the reply does not undo the store that came
        // before it.
        EXPECT_TRUE(server.objects().find("AB12C/event_501/" + name + ".jpg"));
    }
}

TEST_F(StorageTest, RefusedFormsAnswerWithTheStorageErrors)
{
    // The spoil function gets a form that would be accepted and breaks one thing, either in the
    // form or in the server's rules. The expected code then shows which check refused it.
    struct Case {
        const char* what;
        int status;
        const char* code;
        std::function<void(UploadForm&, StandinServer&)> spoil;
    };
    // Several cases reach into the fields by position: index 1 is the key and index 3 the policy,
    // so a change in the order the form helper uses breaks them. Where a case is about a policy
    // rule, it puts in a newly issued policy with its matching signature; otherwise the signature
    // check would refuse the form first and hide the rule.
    const std::vector<Case> cases = {
        {"wrong signature", 403, "SignatureDoesNotMatch",
         [](UploadForm& f, StandinServer&) { f.set("signature", opensslHmacSha1Base64("not the secret", f.fields[3].second)); }},
        {"policy changed after signing", 403, "SignatureDoesNotMatch",
         [](UploadForm& f, StandinServer&) {
             // Decodes, edits and encodes the policy again but leaves the old signature in place.
             // The text "private" must occur in the document: without it find gives npos and
             // replace throws.
             std::string doc = opensslUnbase64(f.fields[3].second);
             doc.replace(doc.find("private"), 7, "public-read");
             f.set("policy", opensslBase64(doc));
         }},
        {"expired policy", 403, "AccessDenied",
         [](UploadForm& f, StandinServer& s) {
             auto rules = s.storagePolicy().rules();
             // A negative lifetime makes the policy expire five seconds before it is issued, so
             // its signature is right and only the date can refuse it.
             rules.lifetime = std::chrono::seconds(-5);
             s.storagePolicy().setRules(rules);
             const auto issued = s.storagePolicy().issue();
             f.set("policy", issued.policy);
             f.set("signature", issued.signature);
         }},
        {"policy whose time has run out since it was issued", 403, "AccessDenied",
         [](UploadForm&, StandinServer& s) { s.storagePolicy().passTime(std::chrono::hours(2)); }},
        {"key outside the policy's prefix", 403, "AccessDenied",
         [](UploadForm& f, StandinServer& s) {
             auto rules = s.storagePolicy().rules();
             // The form's key still starts with "AB12C/", so it misses the new prefix while policy
             // and signature agree with each other.
             rules.keyPrefix = "ZZ9/";
             s.storagePolicy().setRules(rules);
             const auto issued = s.storagePolicy().issue();
             f.set("policy", issued.policy);
             f.set("signature", issued.signature);
         }},
        {"file over the size range", 400, "EntityTooLarge",
         [](UploadForm& f, StandinServer& s) {
             auto rules = s.storagePolicy().rules();
             // One byte below the file: 4,999 for the 5,000 bytes sent, which tests the upper edge
             // of the range.
             rules.maxBytes = static_cast<std::int64_t>(f.bytes.size()) - 1;
             s.storagePolicy().setRules(rules);
             const auto issued = s.storagePolicy().issue();
             f.set("policy", issued.policy);
             f.set("signature", issued.signature);
         }},
        {"field the policy does not cover", 403, "AccessDenied", [](UploadForm& f, StandinServer&) { f.set("x-amz-meta-note", "hi"); }},
        {"field against its condition", 403, "AccessDenied", [](UploadForm& f, StandinServer&) { f.set("acl", "public-read"); }},
        {"unknown access key", 403, "InvalidAccessKeyId", [](UploadForm& f, StandinServer&) { f.set("AWSAccessKeyId", "AKIAOTHERKEY00000000"); }},
        {"no key", 400, "InvalidArgument",
         [](UploadForm& f, StandinServer&) { f.fields.erase(f.fields.begin() + 1); }},
        {"file ahead of the fields", 400, "InvalidArgument", [](UploadForm& f, StandinServer&) { f.fileFirst = true; }},
    };

    // The cases change rules on the one server they share, so the starting rules are kept to be
    // put back each round.
    const PolicyRules original = server.storagePolicy().rules();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before validForm, which fetches a policy issued under the current rules;
        // otherwise one case's rules would leak into the next.
        server.storagePolicy().setRules(original);
        const std::string name = uniqueName();
        UploadForm form = validForm(name, imageBytes(5'000));
        c.spoil(form, server);
        const auto res = post(form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/xml");
        EXPECT_NE(res->body.find(std::string("<Code>") + c.code + "</Code>"), std::string::npos) << res->body;
        // A refusal must leave nothing behind, and the registration that follows must fail for the
        // same name, as an uploader that ignored the error would find.
        EXPECT_FALSE(server.objects().find("AB12C/event_501/" + name + ".jpg"));
        EXPECT_NE(registration(name, "photo.JPG", 5'000).find("UNSUCCESSFUL"), std::string::npos);
    }
    EXPECT_EQ(server.objects().count(), 0u);
    EXPECT_TRUE(server.model().registrations().empty());
}

TEST_F(StorageTest, IssuedPolicyVerifiesAgainstAnIndependentSignatureAndCoversTheForm)
{
    // Taken before the request, so the time the request needs cannot make the check on the expiry
    // fail.
    const auto before = std::chrono::system_clock::now();
    const auto [policy, signature] = freshPolicy();
    ASSERT_FALSE(policy.empty());
    // The signature covers the Base64 text of the policy as sent, not the JSON inside it.
    EXPECT_EQ(signature, opensslHmacSha1Base64(server.secretKey(), policy));

    const auto document = nlohmann::json::parse(opensslUnbase64(policy));
    const auto expiration = StoragePolicy::parseExpiration(document.at("expiration").get<std::string>());
    ASSERT_TRUE(expiration);
    EXPECT_GT(*expiration, before + std::chrono::minutes(55));

    std::set<std::string> covered;
    bool sizeRange = false;
    // A condition has one of two shapes: an object that names a field and its exact value, or an
    // array that starts with an operator. In the array form the field is the second element with a
    // leading '$', which substr(1) drops; the size range names no field and holds its limits in
    // elements 1 and 2.
    for (const auto& c : document.at("conditions")) {
        if (c.is_object()) {
            for (const auto& [name, value] : c.items())
                covered.insert(name);
        } else if (c[0] == "content-length-range") {
            sizeRange = true;
            // 28 * 1024 * 1024 is 29,360,128 bytes, the least upper limit the policy may set.
            EXPECT_GE(c[2].get<long long>(), 28LL * 1024 * 1024);
        } else {
            covered.insert(c[1].get<std::string>().substr(1));
        }
    }
    EXPECT_TRUE(sizeRange);
    EXPECT_TRUE(covered.count("bucket"));
    // Only the field names matter here, so the values are fillers. Policy, signature and access
    // key are left out because they carry the proof itself and need no condition.
    for (const auto& [name, value] : UploadForm::uploaders("k", policy, signature, "id", "").fields) {
        if (name != "policy" && name != "signature" && name != "AWSAccessKeyId") {
            EXPECT_TRUE(covered.count(name)) << name << " is not covered by the policy";
        }
    }
}

TEST_F(StorageTest, RegistrationMustMatchAStoredObject)
{
    const std::string name = uniqueName();
    const std::string bytes = imageBytes(4'096);
    const auto res = post(validForm(name, bytes, "scan.TIF"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 204);
    ASSERT_TRUE(server.objects().find("AB12C/event_501/" + name + ".tif"));

    struct Case {
        const char* what;
        std::string reply;
    };
    // The requests run while this list is built, in the order written, and before any reply is
    // checked. None of them may use up the stored name, because the valid registration below still
    // needs it.
    const std::vector<Case> refused = {
        {"name never issued", registration("XYZ0000001234", "scan.TIF", bytes.size())},
        {"name issued but nothing stored", registration(uniqueName(), "scan.TIF", bytes.size())},
        {"other extension", registration(name, "scan.jpg", bytes.size())},
        {"other size", registration(name, "scan.TIF", bytes.size() + 1)},
        {"collection of no event of the account", registration(name, "scan.TIF", bytes.size(), "&assign_collection=999")},
        {"category given as a collection", registration(name, "scan.TIF", bytes.size(), "&assign_collection=701")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // rfind with position 0 only matches at the very start, so this asks for a prefix, not for
        // the word anywhere in the reply.
        EXPECT_EQ(c.reply.rfind("UNSUCCESSFUL", 0), 0u) << c.reply;
    }
    EXPECT_EQ(registration(name, "scan.TIF", bytes.size(), "&isFav=1"), "SUCCESS");
    // The same request that just succeeded is now refused, so a stored object counts once, and the
    // model still holds one registration.
    EXPECT_EQ(registration(name, "scan.TIF", bytes.size(), "&isFav=1").rfind("UNSUCCESSFUL", 0), 0u) << "registered twice";
    ASSERT_EQ(server.model().registrations().size(), 1u);
    EXPECT_TRUE(server.model().registrations()[0].favourite);
}

TEST_F(StorageTest, AFormWhoseContentTypeIsNoMediaTypeIsRefusedAsAStandardStorageDoes)
{
    // The boundary is a parameter, after a semicolon; after a comma the header
    // names no media type, whatever the body holds.
    struct Case {
        const char* what;
        std::string contentType;
    };
    // The body stays a correct form for its boundary in each case; only the header differs, so the
    // refusal cannot come from the content.
    const Case cases[] = {
        {"a comma before the boundary", UploadForm::contentType(", ")},
        {"a comma and no blank", UploadForm::contentType(",")},
        {"another multipart type", "multipart/mixed; boundary=" + std::string(kBoundary)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UploadForm form = validForm(uniqueName(), imageBytes(500));
        const auto res = tls->Post("/", form.body(), c.contentType.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 412);
        EXPECT_NE(res->body.find("Bucket POST must be of the enclosure-type multipart/form-data"), std::string::npos)
            << res->body;
    }
    EXPECT_EQ(server.objects().count(), 0u);
    // The same form with the standard header is stored.
    const auto res = tls->Post("/", validForm(uniqueName(), imageBytes(500)).body(), UploadForm::contentType("; ").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
}

TEST_F(StorageTest, MalformedBodiesAreRefused)
{
    // A body of another type gets the same 412 as a bad multipart header, while a multipart body
    // that breaks off gets 400.
    const auto notMultipart = tls->Post("/", "key=a", "application/x-www-form-urlencoded");
    ASSERT_TRUE(notMultipart);
    EXPECT_EQ(notMultipart->status, 412);

    UploadForm form = validForm(uniqueName(), imageBytes(100));
    std::string body = form.body();
    // The cut drops the closing delimiter. The client sends the length of the shortened body, so
    // the HTTP request is complete and only the form inside it is broken.
    body.resize(body.size() / 2);
    const auto truncated = tls->Post("/", body, UploadForm::contentType().c_str());
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->status, 400);
    EXPECT_EQ(server.objects().count(), 0u);
}

// The index beside the objects stays whole JSON that lists every object once,
// as it now stands, while puts of new and of stored keys run side by side.
TEST(ObjectStoreIndex, ListsEveryObjectOnceAsItNowStands)
{
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so the string must be writable, and
    // afterwards it holds the path of the new directory.
    std::string pattern = (fs::temp_directory_path() / "objectstore-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path root = pattern;
    {
        ObjectStore store(root);
        // Gives a flag and the sizes by key. Parsing runs without exceptions, so a half-written
        // index is no array and gives false. A key listed twice adds up under one map entry: sizes
        // 1 and 3 for one key leave two entries against one key, and the flag is false.
        const auto indexed = [&] {
            std::ifstream in(root / "objects.json");
            const auto index = nlohmann::json::parse(in, nullptr, false);
            std::map<std::string, std::uint64_t> sizes;
            if (!index.is_array())
                return std::make_pair(false, sizes);
            for (const auto& entry : index)
                sizes[entry.at("key").get<std::string>()] += entry.at("size").get<std::uint64_t>();
            return std::make_pair(index.size() == sizes.size(), sizes);
        };

        ASSERT_TRUE(store.put("A1/event_1/one.jpg", "1", "image/jpeg").ok);
        ASSERT_TRUE(store.put("A1/event_1/two.jpg", "22", "image/jpeg").ok);
        // Puts the first key again with a longer body: the index must then show size 3 for it, not
        // 1 and not a second entry.
        ASSERT_TRUE(store.put("A1/event_1/one.jpg", "333", "image/jpeg").ok);
        ASSERT_TRUE(store.put("A1/event_2/three.tif", "4444", "image/tiff").ok);
        EXPECT_EQ(indexed(), std::make_pair(true, std::map<std::string, std::uint64_t>{
                                                      {"A1/event_1/one.jpg", 3}, {"A1/event_1/two.jpg", 2},
                                                      {"A1/event_2/three.tif", 4}}));

        std::vector<std::thread> writers;
        for (int w = 0; w < 6; ++w)
            writers.emplace_back([&store, w] {
                // Rounds 0 and 20 of each thread write the shared key 0.jpg, with sizes 1 and 21,
                // so the six threads compete for it. The other 38 rounds use w * 100 + i, which no
                // other thread produces: 6 * 38 + 1 = 229 new keys beside the three from before.
                for (int i = 0; i < 40; ++i)
                    store.put("A1/event_3/" + std::to_string(i % 20 == 0 ? 0 : w * 100 + i) + ".jpg",
                              std::string(static_cast<std::size_t>(1 + i), 'x'), "image/jpeg");
            });
        for (auto& writer : writers)
            writer.join();
        // Read only after all writers have joined, so the index has no put left to wait for.
        const auto [whole, sizes] = indexed();
        EXPECT_TRUE(whole);
        EXPECT_EQ(sizes.size(), store.count());
        for (const auto& object : store.list()) {
            // A key missing from the index counts as 0, which fails because no object here is
            // empty.
            EXPECT_EQ(sizes.count(object.key) ? sizes.at(object.key) : 0, object.size) << object.key;
            EXPECT_EQ(store.read(object.key)->size(), object.size) << object.key;
        }
        // Once the puts have returned, no file ending in .part may be left under the root.
        std::size_t leftovers = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            leftovers += entry.path().extension() == ".part";
        EXPECT_EQ(leftovers, 0u);
    }
    fs::remove_all(root);
}

// The success of a storage post has no body: a fault that slows or cuts the
// body leaves the reply as it is, rather than turning it into a body of
// unknown length that ends only with the connection, so the kept-alive
// connection serves the next request.
TEST_F(StorageTest, BodyFaultsOnTheEmptySuccessLeaveTheReplyAsItIs)
{
    // Lets the requests of this test share one connection, which is what the last checks of each
    // round depend on.
    tls->set_keep_alive(true);
    for (const Fault& fault : {Fault::slowBody(std::chrono::milliseconds(1)), Fault::closeAfterHeaders()}) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        const std::string name = uniqueName();
        const std::string bytes = imageBytes(20'000);
        server.injectFault(std::string(paths::kStorage), fault);
        const auto res = post(validForm(name, bytes));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->body, "");
        EXPECT_EQ(server.objects().read("AB12C/event_501/" + name + ".jpg"), bytes);
        // Gives a connection that the fault might still be closing time to do so before the next
        // request is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto next = tls->Post(std::string(paths::kGetUniqueFileName));
        ASSERT_TRUE(next) << "the connection after the post";
        EXPECT_EQ(next->status, 200);
        // The issued names share one length, so an equal size shows that nothing left over from
        // the post's reply got into this one.
        EXPECT_EQ(next->body.size(), name.size()) << next->body;
    }
}
