// The C API session fixture with the parameter readers.
#pragma once

#include "capi/capi_test_support.h"
#include "parm_reads/parm_reads.h"

using ParmSession = ParmReadsOn<CapiSession>;
