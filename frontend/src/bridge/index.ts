export { installApi, createApi, type Api } from './api';
export { getEventHub, EventHub, EVENT_NAMES } from './events';
export { getTransport, setTransport, localFileUrl, type Transport } from './transport';
