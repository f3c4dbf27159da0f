/*
 * Rejects a channel count outside the inclusive limits by throwing: 1 and 256 pass, while 0 and
 * 257 end in a message that starts with `what`.
 */
#include "processing/concreteAdapter/switches/ChannelCount.h"

#include <string>

#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

void checkChannelCount(int count, const char* what)
{
    if (count < kMinChannels || count > kMaxChannels)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException,
                     std::string(what) + ": " + std::to_string(count) + " channels, allowed are " +
                         std::to_string(kMinChannels) + " to " + std::to_string(kMaxChannels));
}

}  // namespace processing
