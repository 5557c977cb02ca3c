#include <platform/system/ProgressListener.h>

Velk::ProgressListener::~ProgressListener() = default;
