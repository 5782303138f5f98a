# Writes the play-through's game settings: the chapter's own (IN) with the mini-games' SOLVE and
# SKIP charged at once, so that a run uses them without waiting a player's minutes (OUT).
#   cmake -DIN=<game.ini> -DOUT=<file> -P QuickCharges.cmake
file(READ ${IN} settings)
foreach(key SOLVE_CHARGE_MINUTES SKIP_CHARGE_MINUTES)
  string(REGEX MATCH "\n${key} = [0-9]+" found "${settings}")
  if(NOT found)
    message(FATAL_ERROR "${IN} has no ${key} line")
  endif()
  string(REGEX REPLACE "\n${key} = [0-9]+" "\n${key} = 0" settings "${settings}")
endforeach()
file(WRITE ${OUT}.tmp "${settings}")
file(RENAME ${OUT}.tmp ${OUT})
