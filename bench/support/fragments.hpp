#pragma once
// Counts the fragments a stretch of GL work wrote (GL_SAMPLES_PASSED), for the same-work check
// of the drawing benches: two sides that drew the same pixels wrote the same count.
#include <cstdint>

#include <epoxy/gl.h>

namespace bench {

class FragmentCount {
public:
    FragmentCount() { glCreateQueries(GL_SAMPLES_PASSED, 1, &query_); }
    ~FragmentCount() { glDeleteQueries(1, &query_); }
    FragmentCount(const FragmentCount&) = delete;
    FragmentCount& operator=(const FragmentCount&) = delete;

    void begin() { glBeginQuery(GL_SAMPLES_PASSED, query_); }
    // Ends the count and waits for its result.
    std::uint64_t end() {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 written = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &written);
        return written;
    }

private:
    GLuint query_ = 0;
};

}  // namespace bench
