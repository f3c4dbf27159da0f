#pragma once
// The Boost.Asio side of the timer worker, shared by WorkerThread and BoostTimerImpl2 only.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "vardun/com/threads/WorkerThread.h"

namespace vardun::com {

struct WorkerThread::Loop {
    boost::asio::io_context context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{context.get_executor()};
};

}  // namespace vardun::com
