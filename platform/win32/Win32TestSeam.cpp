/*
 * Hands out one process-wide seam, built on first use.
 */
#include "Win32TestSeam.h"

Win32Seam& Win32GetTestSeam() {
  static Win32Seam seam;
  return seam;
}
