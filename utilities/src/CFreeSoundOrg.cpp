#include "utilities/CFreeSoundOrg.h"

#include "OnlineServices.h"

#include "fileutil/Log.h"
#include "platform/text.h"

#include <json/json.h>

#include <cstring>
#include <string>

namespace
{
constexpr size_t kAddressSize = 2048;
constexpr size_t kMaxTags = 255;
const char* const kFields = "id,name,username,url,created,tags,license,duration,bitdepth,bitrate,samplerate,filesize,"
                            "channels,num_downloads,avg_rating,num_ratings,previews,analysis,description,";
const char* const kDescriptors = "rhythm.bpm,tonal.key_key,tonal.key_scale";

const Json::Value* Member(const Json::Value& object, const char* name)
{
    if (!object.isObject() || !object.isMember(name))
        return nullptr;
    return &object[name];
}

void TextOf(const Json::Value& object, const char* name, char* dest, size_t size)
{
    const Json::Value* v = Member(object, name);
    pv::CopyBounded(dest, size, (v && v->isString()) ? v->asString() : std::string());
}

double NumberOf(const Json::Value& object, const char* name)
{
    const Json::Value* v = Member(object, name);
    return (v && v->isNumeric()) ? v->asDouble() : 0.0;
}

int IntOf(const Json::Value& object, const char* name)
{
    const double d = NumberOf(object, name);
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(d);
}

bool NonEmptyObject(const Json::Value* v) { return v && v->isObject() && !v->empty(); }

const char* SortName(_sbos_type sort)
{
    switch (sort)
    {
    case sbosDuration: return "duration";
    case sbosCreated: return "created";
    case sbosDownloads: return "downloads";
    case sbosRating: return "rating";
    default: return nullptr;
    }
}

const char* LicenceName(_licType licence)
{
    switch (licence)
    {
    case licCreativeCommons0: return "Creative Commons 0";
    case licAttribution: return "Attribution";
    case licAttributionNoncommercial: return "Attribution Noncommercial";
    default: return nullptr;
    }
}

// The licence publisher's host (a setting), without a trailing '/'.
std::string LicenceHost()
{
    std::string host = ut::detail::OnlineSetting("LicenceHost");
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

_licType LicenceOf(const char* text, const std::string& host)
{
    static const struct
    {
        const char* path;
        _licType type;
    } kLicences[] = {{"publicdomain/zero/", licCreativeCommons0},
                     {"licenses/by/", licAttribution},
                     {"licenses/by-nc/", licAttributionNoncommercial},
                     {"licenses/sampling+/", licSamplingPlus}};
    for (const auto& licence : kLicences)
    {
        const std::string needle = host.empty() ? std::string(licence.path) : host + "/" + licence.path;
        if (std::strstr(text, needle.c_str()))
            return licence.type;
    }
    LogFmtA("Unanticipated license type <%s>", text);
    return licOther;
}

void FillItem(const Json::Value& result, _osrSndItem& item, const std::string& licenceHost)
{
    const double id = NumberOf(result, "id");
    item.soundID = id > 0 && id <= 4294967295.0 ? static_cast<unsigned>(id) : 0;
    TextOf(result, "url", item.webPageURL, sizeof(item.webPageURL));
    TextOf(result, "username", item.contentCreatorName, sizeof(item.contentCreatorName));
    TextOf(result, "name", item.soundName, sizeof(item.soundName));
    TextOf(result, "description", item.description, sizeof(item.description));
    TextOf(result, "created", item.date, sizeof(item.date));

    std::string tags;
    if (const Json::Value* list = Member(result, "tags"); list && list->isArray())
    {
        for (const Json::Value& tag : *list)
        {
            if (!tag.isString())
                continue;
            const std::string text = tag.asString();
            const size_t needed = tags.size() + (tags.empty() ? 0 : 1) + text.size();
            if (needed > kMaxTags)
                break;
            if (!tags.empty())
                tags += ',';
            tags += text;
        }
    }
    pv::CopyBounded(item.tags, sizeof(item.tags), tags);

    if (const Json::Value* previews = Member(result, "previews"))
        TextOf(*previews, "preview-hq-ogg", item.downloadURL, sizeof(item.downloadURL));
    TextOf(result, "license", item.licenseURL, sizeof(item.licenseURL));
    item.licenseType = LicenceOf(item.licenseURL, licenceHost);
    item.numChannels = IntOf(result, "channels");
    item.bitDepth = IntOf(result, "bitdepth");
    item.sampleRate = IntOf(result, "samplerate");
    item.lengthInSeconds = static_cast<float>(NumberOf(result, "duration"));
    const Json::Value* analysis = Member(result, "analysis");
    if (NonEmptyObject(analysis))
    {
        const Json::Value* rhythm = Member(*analysis, "rhythm");
        if (NonEmptyObject(rhythm))
            item.tempo = static_cast<float>(NumberOf(*rhythm, "bpm"));
        const Json::Value* tonal = Member(*analysis, "tonal");
        if (NonEmptyObject(tonal))
        {
            TextOf(*tonal, "key_key", item.key, sizeof(item.key));
            TextOf(*tonal, "key_scale", item.detectedScale, sizeof(item.detectedScale));
        }
    }
    item.numDownloads = IntOf(result, "num_downloads");
    item.numRatings = IntOf(result, "num_ratings");
    item.avgRating = static_cast<float>(NumberOf(result, "avg_rating"));
}
}

CFreeSoundOrg::CFreeSoundOrg(bool filterBadWords, MyInternetAccess* access) : COnlineSoundRepo(filterBadWords, access)
{
    pv::CopyBounded(m_apiKey, sizeof(m_apiKey), ut::detail::OnlineSetting("SoundSearchToken"));
}

CFreeSoundOrg::~CFreeSoundOrg() = default;

bool CFreeSoundOrg::DoSearch(char* query, _sbos_type sort, _sbosdescasc_t direction, int page, int pageSize,
                             _licType licence)
{
    m_pageSize = pageSize;
    const std::string host = ut::detail::ServiceBase("SoundSearchHost");
    if (host.empty())
    {
        Log("CFreeSoundOrg::DoSearch - no service host set");
        return false;
    }
    std::string sortValue;
    if (const char* name = SortName(sort))
        sortValue = std::string(name) + (direction == sbosDescending ? "_desc" : "_asc");
    std::string address = host + "/apiv2/search/text/?query=" + ut::detail::PercentEncode(query ? query : "") +
                          "&token=" + ut::detail::PercentEncode(m_apiKey) + "&fields=" + kFields +
                          "&descriptors=" + kDescriptors + "&page=" + std::to_string(page + 1) +
                          "&page_size=" + std::to_string(pageSize) + "&sort=" + sortValue;
    if (const char* name = LicenceName(licence))
        address += "&filter=" + ut::detail::PercentEncode(std::string("license:\"") + name + "\"");
    if (address.size() >= kAddressSize)
        return false;
    return StartOnlineRequest(address.data());
}

bool CFreeSoundOrg::LoadDataFromJSONResult()
{
    const Json::Value& reply = *m_reply;
    m_totalResults = reply.isObject() ? IntOf(reply, "count") : 0;
    const Json::Value* results = Member(reply, "results");
    if (!results || !results->isArray())
    {
        Log("CFreeSoundOrg::LoadDataFromJSONResult() - null results - returning false");
        return false;
    }
    const std::string licenceHost = LicenceHost();
    m_items.assign(results->size(), _osrSndItem{});
    size_t kept = 0;
    for (const Json::Value& result : *results)
    {
        _osrSndItem& item = m_items[kept];
        item = _osrSndItem{};
        FillItem(result, item, licenceHost);
        if (m_filterBadWords && (HasBadWord(item.soundName) || HasBadWord(item.description) || HasBadWord(item.tags)))
        {
            item = _osrSndItem{};
            continue;
        }
        ++kept;
    }
    m_items.resize(kept);
    m_returnedResults = static_cast<int>(kept);
    return true;
}
