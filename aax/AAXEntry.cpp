#include "aax/EffectDescription.h"

// The module's description entry. The host's registration code calls it once with the
// collection it builds and hands the result on to the host. It is the library's only
// export (exports.map on Linux, exports.def on Windows).
extern "C" AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    if (collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return VelmoraAAX::describePlugIn (*collection, VelmoraAAX::createTemporaryProcessor);
}
