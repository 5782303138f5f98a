// The read-only settings interface: typed getters by (section, key) that answer the value found in
// an INI-style text, or the caller's default. The setters exist for the interface's sake and
// always fail.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

class CParameters : public CBaseObject {
 public:
  CParameters() = default;

  // Mode 1 remembers where the last section found starts, for runs of lookups in one section.
  virtual void SetSectionCache(INT mode);

  virtual BYTE GetBool(const WCHAR* section, const WCHAR* key, BYTE defaultValue) = 0;
  virtual BYTE GetByte(const WCHAR* section, const WCHAR* key, BYTE defaultValue) = 0;
  virtual SHORT GetShort(const WCHAR* section, const WCHAR* key, SHORT defaultValue) = 0;
  virtual INT GetInt(const WCHAR* section, const WCHAR* key, INT defaultValue) = 0;
  virtual DWORD GetHex(const WCHAR* section, const WCHAR* key, DWORD defaultValue) = 0;
  virtual float GetFloat(const WCHAR* section, const WCHAR* key, float defaultValue) = 0;
  virtual double GetDouble(const WCHAR* section, const WCHAR* key, double defaultValue) = 0;
  // capacity is the output's size in characters, terminator included.
  virtual HRESULT GetString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* output,
                            DWORD capacity) = 0;
  virtual HRESULT GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* output,
                          DWORD capacity, const WCHAR* prefix) = 0;

  virtual HRESULT SetBool(const WCHAR* section, const WCHAR* key, BYTE value);
  virtual HRESULT SetByte(const WCHAR* section, const WCHAR* key, BYTE value);
  virtual HRESULT SetShort(const WCHAR* section, const WCHAR* key, SHORT value);
  virtual HRESULT SetInt(const WCHAR* section, const WCHAR* key, INT value);
  virtual HRESULT SetHex(const WCHAR* section, const WCHAR* key, DWORD value);
  virtual HRESULT SetFloat(const WCHAR* section, const WCHAR* key, float value);
  virtual HRESULT SetDouble(const WCHAR* section, const WCHAR* key, double value);
  virtual HRESULT SetString(const WCHAR* section, const WCHAR* key, const WCHAR* value);

 protected:
  INT m_sectionCache = 0;
};
