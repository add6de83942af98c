# libxmp for the kit. Natively the installed library; in the browser and in
# the fuzz build, the same version compiled from Debian's source package
# (scripts/libxmp-source fetches, checks and caches it under build-deps/),
# with emscripten or with the fuzzer's instrumentation. The kit links
# demo_xmp either way.
add_library(demo_xmp INTERFACE)
if(NOT EMSCRIPTEN AND NOT DEMO_FUZZ)
  target_link_libraries(demo_xmp INTERFACE PkgConfig::XMP)
  return()
endif()

if(NOT DEMO_LIBXMP_SOURCE)
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/libxmp-source
    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "libxmp's source could not be fetched (scripts/libxmp-source)")
  endif()
  set(DEMO_LIBXMP_SOURCE ${fetched} CACHE PATH "libxmp's source tree from Debian's package")
endif()
if(NOT EXISTS ${DEMO_LIBXMP_SOURCE}/src/loaders/gdm_load.c)
  message(FATAL_ERROR "no libxmp source in ${DEMO_LIBXMP_SOURCE}")
endif()

enable_language(C)
if(DEMO_FUZZ AND NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DEMO_FUZZ needs clang for libxmp's C too: configure with -DCMAKE_C_COMPILER=clang (scripts/fuzz does)")
endif()
set(xmp ${DEMO_LIBXMP_SOURCE}/src)
# The player and the loaders as libxmp's own Makefile lists them (src/Makefile,
# src/loaders/Makefile); without the depackers and ProWizard, which look at
# no GDM file: the GDM loader comes before ProWizard's in libxmp's order.
set(xmp_sources)
foreach(name virtual format period player read_event dataio misc mkstemp md5 lfo scan control med_extras
    filter effects mixer mix_all load_helpers load hio hmn_extras extras smix memio tempfile mix_paula)
  list(APPEND xmp_sources ${xmp}/${name}.c)
endforeach()
foreach(name common iff itsex asif voltable sample xm_load mod_load s3m_load stm_load 669_load far_load
    mtm_load ptm_load okt_load ult_load mdl_load it_load stx_load pt3_load sfx_load flt_load st_load
    emod_load imf_load digi_load fnk_load ice_load liq_load ims_load masi_load amf_load psm_load
    stim_load mmd_common mmd1_load mmd3_load rtm_load dt_load no_load arch_load sym_load med2_load
    med3_load med4_load dbm_load umx_load gdm_load pw_load gal5_load gal4_load mfp_load asylum_load
    hmn_load mgt_load chip_load abk_load coco_load)
  list(APPEND xmp_sources ${xmp}/loaders/${name}.c)
endforeach()
add_library(xmp_debian STATIC ${xmp_sources})
target_include_directories(xmp_debian SYSTEM PUBLIC ${DEMO_LIBXMP_SOURCE}/include)
target_include_directories(xmp_debian PRIVATE ${xmp})
# As Debian's build declares its functions (in place of emscripten's
# KEEPALIVE, whose header xmp.h would include inside extern "C").
target_compile_definitions(xmp_debian PUBLIC BUILDING_STATIC XMP_SYM_VISIBILITY)
# What Debian's configure finds on Linux, which decides the arithmetic
# (round, powf) and so the samples.
target_compile_definitions(xmp_debian PRIVATE _REENTRANT LIBXMP_NO_DEPACKERS LIBXMP_NO_PROWIZARD
  HAVE_ROUND HAVE_POWF HAVE_MKSTEMP HAVE_UMASK HAVE_DIRENT_H HAVE_ALLOCA_H)
# Their code, their warnings: none of ours.
target_compile_options(xmp_debian PRIVATE -w)
if(DEMO_FUZZ)
  # libxmp's mixer and loaders shift negative samples left throughout (as
  # every compiler it is built with defines it). Its other reports can be
  # suppressed, so that fuzz/libxmp.supp names the known ones; scripts/fuzz
  # runs with halt_on_error, so any other report still ends the run.
  target_compile_options(xmp_debian PRIVATE -fno-sanitize=shift-base -fsanitize-recover=undefined)
endif()
set_target_properties(xmp_debian PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_link_libraries(demo_xmp INTERFACE xmp_debian)
