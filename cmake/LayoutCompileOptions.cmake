# Compiler settings shared by every target of the project.

# Geometry code relies on IEEE infinities, NaN comparisons, the sign of -0 and
# exact ties, so contraction into fused multiply-adds is off everywhere and
# -ffast-math is never used.
add_compile_options(-Wall -Wextra -ffp-contract=off)

if(LAYOUT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LAYOUT_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
