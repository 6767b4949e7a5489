target_sources(kvcore PRIVATE
    common/TextRules.cpp
    common/modErrorHandling.cpp
)
