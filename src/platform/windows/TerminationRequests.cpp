#include "platform/TerminationRequests.h"

// The end of a Windows session comes to the windows as WM_QUERYENDSESSION and WM_ENDSESSION, which Qt turns into
// their close events.
struct TerminationRequests::Impl {};

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

TerminationRequests::~TerminationRequests() = default;
