#pragma once

#include "framework/db/DbController.h"

// The data templates: one per layout (field count of the first line) of the
// capture-history files loaded so far.
class DataTemplatesController : public zor::DbController {
public:
    DataTemplatesController();

    // The id of the template with that field count, inserting it when there is
    // none; -1 when the insert cannot be prepared.
    int templateId(int numFields);
};
