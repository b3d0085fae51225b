// The transfer curves are inline in TransferCurves.h so the per-sample path can inline
// them; this unit only checks that the header stands on its own, free of the framework.
#include "processor/TransferCurves.h"
