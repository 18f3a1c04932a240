#include "platform/FontWarmUp.h"

// Qt asks Windows for its fonts as it needs them: there is no configuration to read ahead.
FontWarmUp::FontWarmUp() = default;
FontWarmUp::~FontWarmUp() = default;
