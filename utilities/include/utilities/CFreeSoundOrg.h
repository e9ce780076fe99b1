// The client of the online sound collection service the system uses: its
// text search ("/apiv2/search/text/" with the query, token, fields,
// descriptors, page, page size, sort and licence filter) and its replies.
#pragma once

#include "utilities/COnlineSoundRepo.h"

class CFreeSoundOrg : public COnlineSoundRepo
{
public:
    // Takes the access token from the settings (see COnlineSoundRepo.h).
    CFreeSoundOrg(bool filterBadWords, MyInternetAccess* access);
    ~CFreeSoundOrg() override;

    bool DoSearch(char* query, _sbos_type sort, _sbosdescasc_t direction, int page, int pageSize,
                  _licType licence) override;

protected:
    bool LoadDataFromJSONResult() override;
};
