# Reads a ThreadSanitizer log and prints each report that is not wholly inside the Vulkan driver.
# A report is the driver's own when every frame of its conflicting accesses (the stacks after
# "Write of", "Read of", "Previous ..."), apart from ThreadSanitizer's interceptors, lies in
# lavapipe (libvulkan_lvp.so): lavapipe's threads destroy mutexes and condition variables that
# other lavapipe threads used last, synchronised in ways (futexes) that ThreadSanitizer cannot
# see. Where the mutex, the memory or the thread was created does not count: lavapipe creates
# them while our code calls it. A frame of an access in our code, the C++ runtime or any other
# library keeps the report. Exit status 1 when a report is kept.
/^WARNING: ThreadSanitizer/ { inReport = 1; text = ""; ours = 0; access = 0 }
inReport { text = text $0 "\n" }
inReport && /^  [A-Z]/ { access = ($0 ~ / of size [0-9]+ at /) }
inReport && /^$/ { access = 0 }
inReport && access && /^ +#[0-9]+ / && !/libtsan\.so/ && !/libvulkan_lvp\.so/ { ours = 1 }
inReport && /^SUMMARY: ThreadSanitizer/ {
  inReport = 0
  if (ours) { printf "%s", text; kept++ } else { driver++ }
}
END {
  printf "tsan-demo: %d report(s) inside the Vulkan driver, %d elsewhere\n", driver, kept
  exit kept > 0
}
