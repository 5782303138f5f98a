/*
 * Supplies the non-abstract part of the settings interface: the section-cache mode is merely
 * stored for derived readers to consult, and the setters refuse without looking at their
 * arguments.
 */
#include "CParameters.h"

#include "OrvaneResult.h"

// CParametersStatic acts on mode 1 alone; with other values each lookup scans from the top.
void CParameters::SetSectionCache(INT mode) { m_sectionCache = mode; }

HRESULT CParameters::SetBool(const WCHAR*, const WCHAR*, BYTE) { return RESULT_FAIL; }
HRESULT CParameters::SetByte(const WCHAR*, const WCHAR*, BYTE) { return RESULT_FAIL; }
HRESULT CParameters::SetShort(const WCHAR*, const WCHAR*, SHORT) { return RESULT_FAIL; }
HRESULT CParameters::SetInt(const WCHAR*, const WCHAR*, INT) { return RESULT_FAIL; }
HRESULT CParameters::SetHex(const WCHAR*, const WCHAR*, DWORD) { return RESULT_FAIL; }
HRESULT CParameters::SetFloat(const WCHAR*, const WCHAR*, float) { return RESULT_FAIL; }
HRESULT CParameters::SetDouble(const WCHAR*, const WCHAR*, double) { return RESULT_FAIL; }
HRESULT CParameters::SetString(const WCHAR*, const WCHAR*, const WCHAR*) { return RESULT_FAIL; }
