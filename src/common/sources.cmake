target_sources(kvcore PRIVATE
    common/modErrorHandling.cpp
)
